// Static arrays with any bounds, several dimensions, index types; typed constants.
type
  TColor = (clRed, clGreen, clBlue);
  TGrid = array[0..2, 0..3] of Integer;
  TPoint = record
    X, Y: Integer;
  end;
const
  Names: array[0..2] of string = ('a', 'b', 'c');
  Primes: array[1..4] of Integer = (2, 3, 5, 7);
  Table: array[0..1, 0..2] of Integer = ((1, 2, 3), (4, 5, 6));
  Origin: TPoint = (X: 3; Y: 4);
  Limit: Integer = (1 + 2) * 3;
var
  a: array[1..5] of Integer;
  m: array[-1..1] of string;
  g: TGrid;
  counts: array['a'..'e'] of Integer;
  shades: array[TColor] of string;
  i, j, sum: Integer;
  c: Char;
  s: string;

function Total(const v: array of Integer): Integer;
var k: Integer;
begin
  Result := 0;
  for k := Low(v) to High(v) do Result := Result + v[k];
end;

begin
  for i := Low(a) to High(a) do a[i] := i * 10;
  Print(IntToStr(Low(a)) + ' ' + IntToStr(High(a)) + ' ' + IntToStr(Length(a)) + ' ' + IntToStr(a[1]) + ' ' + IntToStr(a[5]));  // expect: 1 5 5 10 50
  Print(IntToStr(Total(a)));  // expect: 150
  m[-1] := 'minus'; m[0] := 'zero'; m[1] := 'plus';
  Print(m[-1] + ' ' + m[0] + ' ' + m[1] + ' ' + IntToStr(Low(m)) + ' ' + IntToStr(Length(m)));  // expect: minus zero plus -1 3
  for i := 0 to 2 do
    for j := 0 to 3 do g[i, j] := i * 10 + j;
  Print(IntToStr(g[2, 3]) + ' ' + IntToStr(g[1][2]) + ' ' + IntToStr(High(g)) + ' ' + IntToStr(High(g[0])));  // expect: 23 12 2 3
  s := 'abacab';
  for i := 1 to Length(s) do counts[s[i]] := counts[s[i]] + 1;
  Print(IntToStr(counts['a']) + IntToStr(counts['b']) + IntToStr(counts['c']) + IntToStr(counts['e']));  // expect: 3210
  shades[clRed] := 'red'; shades[clBlue] := 'blue';
  Print(shades[clBlue] + ' ' + IntToStr(Length(shades)));  // expect: blue 3
  Print(Names[0] + Names[2] + ' ' + IntToStr(Length(Names)));  // expect: ac 3
  sum := 0;
  for i := Low(Primes) to High(Primes) do sum := sum + Primes[i];
  Print(IntToStr(sum) + ' ' + IntToStr(Primes[1]) + ' ' + IntToStr(Total(Primes)));  // expect: 17 2 17
  Print(IntToStr(Table[1, 2]) + ' ' + IntToStr(Origin.X + Origin.Y) + ' ' + IntToStr(Limit));  // expect: 6 7 9
  try
    i := 6;
    a[i] := 1;
  except
    on E: ERangeError do Print('range');  // expect: range
  end;
  c := Low(counts);
  Print(c);  // expect: a
end.
