// Arrays, sets, "in", variant arrays.
var a: array of Integer; v: Variant; i, sum: Integer; st: array[1..3] of string;
begin
  SetLength(a, 4);
  for i := 0 to 3 do a[i] := i * i;
  sum := 0;
  for i := 0 to High(a) do sum := sum + a[i];
  Print(IntToStr(sum) + ' ' + IntToStr(Length(a)));  // expect: 14 4
  v := [1, 'two', 3.5];
  Print(v[1] + ' ' + IntToStr(VarArrayHighBound(v, 1)));  // expect: two 2
  if 3 in [1, 2, 3] then Print('in');       // expect: in
  if not ('z' in ['a'..'f']) then Print('not in');  // expect: not in
  i := 5;
  if i in [1..4, 5] then Print('range');    // expect: range
  v := VarArrayCreate([0, 2], varVariant);
  v[0] := 'x'; v[2] := 7;
  Print(v[0] + IntToStr(v[2]) + IntToStr(VarType(v[1])));  // expect: x70
  st[1] := 'a'; st[3] := 'c';
  Print(st[1] + st[3]);                     // expect: ac
end.
