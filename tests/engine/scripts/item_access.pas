// Items reached by one or two indexes read from variables and constants:
// records copy on write, other numbers as indexes, strings indexed the same way.
type
  TPoint = record
    X, Y: Integer;
  end;
var
  pts: array of TPoint;
  grid: array of array of Integer;
  p: TPoint;
  i, j: Integer;
  big: Int64;
  s: string;
  mixed: array of Variant;
  nums: array of Integer;
  reals: array of Double;
  d: Double;
  v: Variant;
  row, copy: array[0..3] of Integer;

function Squares(n: Integer): string;
var a: array of Integer; k, last: Integer;
begin
  SetLength(a, n);
  for k := 0 to n - 1 do
    a[k] := k * k;
  last := n - 1;
  Result := IntToStr(a[last]) + ' ' + IntToStr(a[2] + a[last]);
end;

begin
  SetLength(pts, 3);
  i := 1;
  pts[i].X := 7;
  p := pts[i];
  p.X := p.X + 1;
  pts[i].Y := pts[i].X * 2;
  Print(IntToStr(pts[1].X) + ' ' + IntToStr(pts[1].Y) + ' ' + IntToStr(p.X));  // expect: 7 14 8
  SetLength(grid, 2, 3);
  j := 2;
  grid[i][j] := 5;
  grid[i, 0] := grid[1][j] + 1;
  Print(IntToStr(grid[1, 0]) + ' ' + IntToStr(grid[i][2]) + ' ' + IntToStr(grid[0][j]));  // expect: 6 5 0
  big := 2;
  pts[big].X := 3;
  Print(IntToStr(pts[big].X + pts[2].X));  // expect: 6
  Print(Squares(5));                       // expect: 16 20
  try
    j := 5;
    grid[i][j] := 1;
  except
    Print(ExceptionMessage);               // expect: Array index out of range: 5
  end;
  try
    i := -1;
    Print(IntToStr(pts[i].X));
  except
    Print(ExceptionMessage);               // expect: Array index out of range: -1
  end;
  // An item holding a string takes a number in its place.
  SetLength(mixed, 2);
  mixed[1] := 'text';
  i := 1;
  mixed[i] := i + 40;
  Print(IntToStr(mixed[1] + 1));           // expect: 42
  s := 'abc';
  i := 2;
  s[i] := 'z';
  if s[i] = 'z' then Print(s + ' ' + s[3]);  // expect: azc c
  // Items copied into variables and other items convert to the target's type.
  SetLength(nums, 2);
  SetLength(reals, 2);
  nums[0] := 7;
  i := 0;
  d := nums[i];
  reals[i] := nums[i];
  mixed[i] := nums[i];
  j := 1;
  nums[j] := nums[i];
  nums[i] := 3;
  Print(FloatToStr(d / 2) + ' ' + FloatToStr(reals[0] / 2) + ' ' + IntToStr(mixed[0] + nums[1]));  // expect: 3.5 3.5 14
  mixed[j] := 'str';
  v := mixed[j];
  mixed[i] := mixed[j];
  Print(v + mixed[0]);                     // expect: strstr
  v := mixed;
  i := 1;
  v := v[i];
  Print(v);                                // expect: str
  v := nums;
  v := v[i];
  Print(IntToStr(v + 1));                  // expect: 8
  // An index computed from variables: the same items, copies and range checks.
  i := 1;
  row[i + 1] := 5;
  copy := row;
  copy[i * 2] := copy[i + 1] + 1;
  Print(IntToStr(row[2]) + ' ' + IntToStr(copy[i + i]));  // expect: 5 6
  j := 2;
  grid[i - 1, j - 1] := grid[i, j - 2] + 1;
  Print(IntToStr(grid[0][1]) + ' ' + IntToStr(grid[i - 1, i]));  // expect: 7 7
  try
    grid[i, j + 1] := 1;
  except
    Print(ExceptionMessage);               // expect: Array index out of range: 3
  end;
  try
    Print(IntToStr(row[i + 3]));
  except
    Print(ExceptionMessage);               // expect: Array index out of range: 4
  end;
end.
