// Dynamic arrays are references: assignment shares, SetLength makes unique; nil and Unassigned.
type
  TInts = array of Integer;
var
  a, b: TInts;
  grid: array of array of Integer;
  v: Variant;
  i: Integer;

// Resizes the arrays while an assignment into them is being worked out.
function Grow: Integer;
begin
  SetLength(grid, 50);
  SetLength(grid[0], 40);
  Result := 1;
end;

procedure Fill(x: TInts; value: Integer);
var k: Integer;
begin
  for k := 0 to High(x) do x[k] := value;
end;

begin
  SetLength(a, 3);
  b := a;
  b[0] := 7;
  Print(IntToStr(a[0]) + ' ' + IntToStr(Length(b)));  // expect: 7 3
  Fill(a, 5);
  Print(IntToStr(b[2]));  // expect: 5
  SetLength(b, 4);
  b[1] := 9;
  Print(IntToStr(a[1]) + ' ' + IntToStr(b[1]) + ' ' + IntToStr(Length(a)) + ' ' + IntToStr(Length(b)));  // expect: 5 9 3 4
  a := nil;
  Print(IntToStr(Length(a)) + ' ' + IntToStr(High(a)));  // expect: 0 -1
  if a = nil then Print('nil');  // expect: nil
  SetLength(grid, 2, 3);
  grid[1][2] := 4;
  Print(IntToStr(Length(grid)) + ' ' + IntToStr(Length(grid[1])) + ' ' + IntToStr(grid[1][2]));  // expect: 2 3 4
  grid[0][Grow] := 7;
  Print(IntToStr(grid[0][1]) + ' ' + IntToStr(Length(grid)) + ' ' + IntToStr(Length(grid[0])));  // expect: 7 50 40
  v := 5;
  v := Unassigned;
  if VarIsEmpty(v) then Print('unassigned');  // expect: unassigned
  SetLength(a, 2);
  for i := 0 to 1 do a[i] := i + 1;
  b := Copy(a, 0, 2);
  b[0] := 100;
  Print(IntToStr(a[0]) + ' ' + IntToStr(b[0]));  // expect: 1 100
end.
