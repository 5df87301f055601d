// The dialect twins' size of stringlist.pas (the larger one is Lua's twin).
var sl: TStringList; i, found: Integer;
begin
  sl := TStringList.Create;
  for i := 1 to 100000 do sl.Add('key' + IntToStr((i * 7919) mod 100000) + '=v' + IntToStr(i));
  sl.Sort;
  found := 0;
  for i := 0 to sl.Count - 1 do
    if Copy(sl[i], 1, 4) = 'key1' then Inc(found);
  Print(IntToStr(found) + ' ' + sl[0] + ' ' + sl.Values['key12345']);
  sl.Free;
end.
