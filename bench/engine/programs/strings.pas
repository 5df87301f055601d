var i: Integer; s, t: string;
begin
  s := '';
  for i := 1 to 2000000 do
  begin
    t := 'item' + IntToStr(i);
    if Length(t) > 8 then s := s + Copy(t, 1, 3) else s := s + t;
  end;
  Print(IntToStr(Length(s)) + ' ' + IntToStr(Pos('item99', s)));
end.
