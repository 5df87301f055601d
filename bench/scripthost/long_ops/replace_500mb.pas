// Replace making 540 MB from a 60 MB text: past the 64 MB string limit.
var s: string;
begin
  s := Replace('a', StringOfChar('b', 9), StringOfChar('a', 60000000));
  Print(IntToStr(Length(s)));
end.
