// One Pos of a 1 MB pattern that almost matches at every place of a 60 MB text.
var t, p: string;
begin
  t := StringOfChar('a', 60000000);
  p := StringOfChar('a', 1000000) + 'b';
  Print(IntToStr(Pos(p, t)));
end.
