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
  words: array of string;
  list: Variant;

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

procedure Up(var c: Char);
begin
  c := UpCase(c);
end;

procedure UpThenFail(var c: Char);
begin
  c := 'Q';
  raise Exception.Create('failed');
end;

procedure Swap(var a, b: Char);
var t: Char;
begin
  t := a;
  a := b;
  b := t;
end;

procedure Look(var index: Integer);
begin
  list.Find('c', index); // a method of an untyped receiver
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
  // A character of a string: its index evaluated once, the change kept on a raise.
  s := 'abcd';
  calls := 0;
  Up(s[NextIdx + 1]);
  Print(s + ' ' + IntToStr(calls));  // expect: aBcd 1
  try
    UpThenFail(s[1]);
  except
    on E: Exception do Print(E.Message + ' ' + s);  // expect: failed QBcd
  end;
  Swap(s[1], s[4]);
  Print(s);  // expect: dBcQ
  SetLength(words, 2);
  words[1] := 'xyz';
  Up(words[1][2]);
  Print(words[1]);  // expect: xYz
  // The same through a method found only when it runs.
  list := TStringList.Create;
  list.Sorted := True;
  list.Add('a');
  list.Add('b');
  list.Add('c');
  n := -1;
  Look(n);
  Print(IntToStr(n));  // expect: 2
  calls := 0;
  SetLength(a, 0);
  SetLength(a, 4);
  list.Find('b', a[NextIdx]);
  Print(IntToStr(calls) + ' ' + IntToStr(a[1]) + ' ' + IntToStr(a[2]));  // expect: 1 1 0
  list.Free;
end.
