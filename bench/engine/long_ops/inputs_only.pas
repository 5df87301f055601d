// The inputs of the search programs alone: their time is the rest.
var t, p: string;
begin
  t := StringOfChar('a', 60000000);
  p := StringOfChar('a', 1000000) + 'b';
  Print(IntToStr(Length(t) + Length(p)));
end.
