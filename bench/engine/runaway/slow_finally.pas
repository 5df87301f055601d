var s: string; n: Integer;
begin
  s := StringOfChar('a', 4000000) + 'b';
  try
    while True do n := n + 1;
  finally
    while True do n := Pos('ab', s);
  end;
end.
