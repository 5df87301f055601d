var line, rest, part: string; i, r, p, count, total: Integer;
begin
  line := '';
  for i := 1 to 200 do line := line + IntToStr(i * 37) + ',';
  count := 0;
  total := 0;
  for r := 1 to 5000 do
  begin
    rest := line;
    p := Pos(',', rest);
    while p > 0 do
    begin
      part := Copy(rest, 1, p - 1);
      rest := Copy(rest, p + 1, Length(rest));
      total := total + Length(part);
      Inc(count);
      p := Pos(',', rest);
    end;
  end;
  Print(IntToStr(count) + ' ' + IntToStr(total));
end.
