// One Sort of 4,000 lines of 60,000 characters that differ only at their ends.
var l: TStringList; s: string; i: Integer;
begin
  l := TStringList.Create;
  s := StringOfChar('a', 59990);
  for i := 1 to 4000 do l.Add(s + IntToStr((i * 7919) mod 4000));
  l.Sort;
  Print(IntToStr(l.Count));
end.
