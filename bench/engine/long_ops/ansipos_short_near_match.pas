// One AnsiPos of a 200-byte near-match pattern (the short patterns' path) in a 60 MB text.
var t, p: string;
begin
  t := StringOfChar('a', 60000000);
  p := StringOfChar('a', 100) + 'b' + StringOfChar('a', 99);
  Print(IntToStr(AnsiPos(p, t)));
end.
