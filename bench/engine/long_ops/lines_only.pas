// The input of sort_near_equal_lines alone: its time is the rest.
var l: TStringList; s: string; i: Integer;
begin
  l := TStringList.Create;
  s := StringOfChar('a', 59990);
  for i := 1 to 4000 do l.Add(s + IntToStr((i * 7919) mod 4000));
  Print(IntToStr(l.Count));
end.
