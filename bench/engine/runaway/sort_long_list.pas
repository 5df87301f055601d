var l: TStringList; i: Integer;
begin
  l := TStringList.Create;
  for i := 1 to 200000 do l.Add(IntToStr((i * 7919) mod 200000));
  while True do begin l.Sorted := False; l.Sort; l.Exchange(0, 1); end;
end.
