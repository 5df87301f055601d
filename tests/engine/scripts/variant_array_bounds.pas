// A variant array counts from the low bound VarArrayCreate was given: its
// bounds, items, var arguments, copies and comparisons use those indexes, and
// the indexes outside raise ERangeError. Typed arrays are not touched by it.
type
  THolder = record
    Items: Variant;
  end;
var
  v, w: Variant;
  i, n: Integer;
  h: THolder;
  a: array of Variant;

procedure Bump(var x: Variant);
begin
  x := x + 100;
end;

procedure Probe(const at: Integer);
begin
  try
    Print(IntToStr(v[at]));
  except
    on E: ERangeError do Print('ERangeError: ' + E.Message);
  end;
end;

begin
  v := VarArrayCreate([2, 4], varVariant);
  Print(IntToStr(VarArrayLowBound(v, 1)) + '..' + IntToStr(VarArrayHighBound(v, 1)));  // expect: 2..4
  Print(IntToStr(Low(v)) + '..' + IntToStr(High(v)) + ' ' + IntToStr(Length(v)));      // expect: 2..4 3
  for i := VarArrayLowBound(v, 1) to VarArrayHighBound(v, 1) do
    v[i] := i * 10;
  n := 4;
  Print(IntToStr(v[2]) + ' ' + IntToStr(v[n - 1]) + ' ' + IntToStr(v[n]));             // expect: 20 30 40
  if v[n] = 40 then Print('compared');                                                // expect: compared
  Bump(v[3]);
  Print(IntToStr(v[3]));                                                              // expect: 130
  Probe(0);                                                                           // expect: ERangeError: Array index out of range: 0
  Probe(1);                                                                           // expect: ERangeError: Array index out of range: 1
  Probe(5);                                                                           // expect: ERangeError: Array index out of range: 5
  try
    v[1] := 'x';
  except
    on E: ERangeError do Print('ERangeError: ' + E.Message);                          // expect: ERangeError: Array index out of range: 1
  end;
  w := v;
  w[2] := 7;
  Print(IntToStr(w[2]) + ' ' + IntToStr(v[2]) + ' ' + IntToStr(VarArrayLowBound(w, 1)));  // expect: 7 20 2
  h.Items := VarArrayCreate([-1, 0], varVariant);
  h.Items[-1] := 'first';
  Print(h.Items[-1] + ' ' + IntToStr(VarArrayHighBound(h.Items, 1)));                 // expect: first 0
  v := VarArrayOf([5, 6]);
  Print(IntToStr(VarArrayLowBound(v, 1)) + ' ' + IntToStr(v[0]));                     // expect: 0 5
  SetLength(a, 2);
  a[1] := 'dynamic';
  Print(a[1] + ' ' + IntToStr(High(a)));                                              // expect: dynamic 1
end.
