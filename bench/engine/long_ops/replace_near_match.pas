// One StringReplace of every 1 MB near-match pattern in a 60 MB text.
var t, p: string;
begin
  t := StringOfChar('a', 60000000);
  p := StringOfChar('a', 1000000) + 'b';
  Print(IntToStr(Length(StringReplace(t, p, 'x', [rfReplaceAll]))));
end.
