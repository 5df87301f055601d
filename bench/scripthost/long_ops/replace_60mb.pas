// Replace of every character of a 30 MB text by two: 60 MB, within the limit.
var s: string;
begin
  s := Replace('a', 'bb', StringOfChar('a', 30000000));
  Print(IntToStr(Length(s)));
end.
