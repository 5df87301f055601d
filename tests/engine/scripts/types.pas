// Type sections: aliases, enumerations, sets, records (nested, in arrays, as var parameters) and array types.
type
  TName = string;
  TColor = (clRed, clGreen, clBlue);
  TColors = set of TColor;
  TPoint = record
    X, Y: Integer;
  end;
  TLine = record
    A, B: TPoint;
    Caption: TName;
    Tags: array[0..2] of string;
  end;
  TPoints = array of TPoint;
  TGrid = array[0..2] of array[0..2] of Integer;

function MakePoint(x, y: Integer): TPoint;
begin
  Result.X := x;
  Result.Y := y;
end;

procedure Move(var p: TPoint; dx: Integer);
begin
  p.X := p.X + dx;
end;

procedure Untouched(p: TPoint);
begin
  p.X := -1;                       // a copy: the caller's record stays
end;

function Describe(const p: TPoint): string;
begin
  Result := '(' + IntToStr(p.X) + ',' + IntToStr(p.Y) + ')';
end;

function LocalTypes: string;
type
  TDir = (dNorth, dEast);
  TPair = record Key: string; Value: Integer end;
var pair: TPair;
begin
  pair.Key := 'east';
  pair.Value := Ord(dEast);
  Result := pair.Key + '=' + IntToStr(pair.Value);
end;

var
  p, q: TPoint;
  line: TLine;
  pts: TPoints;
  grid: TGrid;
  c: TColor;
  cs: TColors;
  n: TName;
  i: Integer;
begin
  Print(Describe(p));                          // expect: (0,0)
  p := MakePoint(3, 4);
  q := p;                                      // copy semantics
  q.X := 30;
  Move(p, 10);
  Untouched(p);
  Print(Describe(p) + Describe(q));            // expect: (13,4)(30,4)
  line.A := p;
  line.B.Y := 7;
  line.Caption := 'diagonal';
  line.Tags[1] := 'mid';
  p.Y := 99;
  Print(Describe(line.A) + Describe(line.B) + line.Caption + line.Tags[1] + IntToStr(Length(line.Tags)));  // expect: (13,4)(0,7)diagonalmid3
  SetLength(pts, 3);
  for i := 0 to 2 do
  begin
    pts[i].X := i;
    pts[i].Y := i * i;
  end;
  Move(pts[2], 5);
  Print(Describe(pts[0]) + Describe(pts[2]) + IntToStr(Length(pts)));  // expect: (0,0)(7,4)3
  grid[1][2] := 5;
  grid[2, 1] := 6;
  Print(IntToStr(grid[1][2] + grid[2][1] + grid[0][0]));  // expect: 11
  c := clBlue;
  cs := [clRed, clBlue];
  if (c in cs) and not (clGreen in cs) then Print('blue in set, green not');  // expect: blue in set, green not
  Print(IntToStr(Ord(c)) + IntToStr(Integer(clGreen)));  // expect: 21
  case c of
    clRed: Print('red');
    clBlue: Print('blue');                     // expect: blue
  end;
  n := 'alias';
  Print(n + ' ' + TName('cast'));              // expect: alias cast
  Print(LocalTypes);                           // expect: east=1
end.
