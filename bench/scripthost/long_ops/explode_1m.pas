// Explode into a million pieces of three characters: within the limits.
var a: array of string;
begin
  a := Explode(',', StringOfChar('abc,', 1000000), 0);
  Print(IntToStr(Length(a)));
end.
