type
  TPoint = record
    X, Y: Integer;
  end;
var pts: array of TPoint; i, r, sum: Integer;
begin
  SetLength(pts, 1000);
  for i := 0 to 999 do
  begin
    pts[i].X := i;
    pts[i].Y := i * 2;
  end;
  sum := 0;
  for r := 1 to 6000 do
    for i := 0 to 999 do
    begin
      pts[i].X := pts[i].X + 1;
      sum := (sum + pts[i].X + pts[i].Y) mod 1000000;
    end;
  Print(IntToStr(sum));
end.
