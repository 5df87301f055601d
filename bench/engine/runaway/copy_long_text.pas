var s, t: string;
begin
  s := StringOfChar('a', 1000000);
  while True do begin
    t := s;
    t[1] := 'b';
  end;
end.
