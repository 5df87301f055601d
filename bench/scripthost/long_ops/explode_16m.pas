// Explode of 16 million separators.
var a: array of string;
begin
  a := Explode(',', StringOfChar(',', 16000000), 0);
  Print(IntToStr(Length(a)));
end.
