// The same with case ignored: the text in capitals, the pattern in small letters.
var t, p: string;
begin
  t := StringOfChar('A', 60000000);
  p := StringOfChar('a', 1000000) + 'b';
  Print(IntToStr(Length(StringReplace(t, p, 'x', [rfReplaceAll, rfIgnoreCase]))));
end.
