// One PosEx of a 1 MB near-match pattern from the middle of a 60 MB text that holds it at its end.
var t, p: string;
begin
  t := StringOfChar('a', 60000000) + 'b';
  p := StringOfChar('a', 1000000) + 'b';
  Print(IntToStr(PosEx(p, t, 30000000)));
end.
