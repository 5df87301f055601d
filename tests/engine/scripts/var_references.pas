// Var parameters name the caller's variable, field or item itself (found
// once, when the call starts), as in Delphi: the same variable passed twice is
// one variable, a change stays when the routine raises afterwards, and an
// item's index is evaluated once (checked against fpc -Mdelphi).
type
  TPoint = record X, Y: Integer; end;
var
  n, calls, i: Integer;
  a: array of Integer;
  pts: array of TPoint;
  s: string;

procedure Twice(var a, b: Integer);
begin
  a := a + 1;
  b := b * 2;
end;

procedure BumpThenFail(var x: Integer);
begin
  x := x + 10;
  raise Exception.Create('failed');
end;

function NextIdx: Integer;
begin
  Inc(calls);
  Result := calls;
end;

procedure Bump(var x: Integer);
begin
  x := x + 1;
end;

procedure SetBoth(var x: Integer);
begin
  x := 1;
  a[2] := 2;
  x := x + 2;
end;

procedure Pass(var x: Integer);
begin
  Bump(x);
  Twice(x, x);
end;

procedure Outer(var x: Integer);
  procedure Inner;
  begin
    x := x * 10;
  end;
begin
  Inner;
  Inner;
end;

procedure Move(var p: TPoint; var x: Integer);
begin
  p.X := p.X + 5;
  x := x + 1;
end;

procedure Append(var t: string);
begin
  t := t + '!';
end;

begin
  n := 3;
  Twice(n, n);
  Print(IntToStr(n));  // expect: 8
  n := 1;
  try
    BumpThenFail(n);
  except
    on E: Exception do Print(E.Message + ' ' + IntToStr(n));  // expect: failed 11
  end;
  SetLength(a, 4);
  calls := 0;
  Bump(a[NextIdx]);
  Print(IntToStr(calls) + ' ' + IntToStr(a[1]) + ' ' + IntToStr(a[2]));  // expect: 1 1 0
  Inc(a[NextIdx], 5);
  Print(IntToStr(calls) + ' ' + IntToStr(a[2]) + ' ' + IntToStr(a[3]));  // expect: 2 5 0
  SetBoth(a[1]);
  Print(IntToStr(a[1]) + ' ' + IntToStr(a[2]));  // expect: 3 2
  n := 2;
  Pass(n);
  Print(IntToStr(n));  // expect: 8
  n := 2;
  Outer(n);
  Print(IntToStr(n));  // expect: 200
  SetLength(pts, 2);
  pts[1].X := 1;
  i := 0;
  Move(pts[1], pts[1].X);
  Print(IntToStr(pts[1].X));  // expect: 7
  s := 'hi';
  Append(s);
  Print(s);  // expect: hi!
end.
