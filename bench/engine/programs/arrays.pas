var a: array of Integer; i, r, s: Integer;
begin
  SetLength(a, 10000);
  s := 0;
  for r := 1 to 1000 do
  begin
    for i := 0 to 9999 do a[i] := i + r;
    for i := 0 to 9999 do s := (s + a[i]) mod 1000003;
  end;
  Print(IntToStr(s));
end.
