// Explode into 3.5 million empty pieces: within the array limit, past the 256 MB memory budget.
var a: array of string;
begin
  a := Explode(',', StringOfChar(',', 3500000), 0);
  Print(IntToStr(Length(a)));
end.
