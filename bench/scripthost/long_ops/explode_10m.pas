// Explode of ten million separators: ten million pieces, past the array limit.
var a: array of string;
begin
  a := Explode(',', StringOfChar(',', 10000000), 0);
  Print(IntToStr(Length(a)));
end.
