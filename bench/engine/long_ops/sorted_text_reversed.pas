// One Text := of 200,000 lines in falling order into a sorted list: each
// goes in at the front and moves all the others.
var l, src: TStringList; i: Integer;
begin
  src := TStringList.Create;
  for i := 200000 downto 1 do src.Add(Format('%.7d', [i]));
  l := TStringList.Create;
  l.Sorted := True;
  l.Text := src.Text;
  Print(IntToStr(l.Count));
end.
