// The dialect twins' size of strings.pas (the larger one is Lua's twin).
var i: Integer; s, t: string;
begin
  s := '';
  for i := 1 to 200000 do
  begin
    t := 'item' + IntToStr(i);
    if Length(t) > 8 then s := s + Copy(t, 1, 3) else s := s + t;
  end;
  Print(IntToStr(Length(s)) + ' ' + IntToStr(Pos('item99', s)));
end.
