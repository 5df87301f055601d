var s, t: string;
begin
  s := StringOfChar('a', 1000000);
  while True do t := StringReplace(s, 'a', 'bc', [rfReplaceAll]);
end.
