var s: string; n: Integer;
begin
  s := StringOfChar('a', 60000000);
  while True do
    try
      s := StringReplace(s, 'a', 'aa', [rfReplaceAll]);
    except
      n := n + 1;
    end;
end.
