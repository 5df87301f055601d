var i: Integer; x, s: Double;
begin
  s := 0;
  x := 0;
  for i := 1 to 7500000 do
  begin
    x := x + 0.5;
    s := s + Sqrt(x) * 1.5 - x / 3;
  end;
  Print(FormatFloat('0.000', s / 1e9));
end.
