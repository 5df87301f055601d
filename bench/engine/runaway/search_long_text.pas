var s: string; n: Integer;
begin
  s := StringOfChar('a', 4000000) + 'b';
  while True do n := Pos('ab', s);
end.
