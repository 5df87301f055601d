// Explode of 32 million separators.
var a: array of string;
begin
  a := Explode(',', StringOfChar(',', 32000000), 0);
  Print(IntToStr(Length(a)));
end.
