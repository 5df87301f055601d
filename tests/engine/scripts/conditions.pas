// Conditions of and/or/not: short-circuit order, Boolean variables, and
// integers that combine bitwise.
var calls, i, n: Integer; done, flag: Boolean; v: Variant;

function Seen(b: Boolean): Boolean;
begin
  calls := calls + 1;
  Result := b;
end;

begin
  calls := 0;
  if (calls > 0) and Seen(True) then Print('wrong');
  if (calls = 0) or Seen(True) then Print('first');        // expect: first
  Print(IntToStr(calls));                                   // expect: 0
  if Seen(True) and (calls = 1) and not (calls = 2) then Print('second'); // expect: second
  done := False; n := 0;
  while (not done) and (n < 10) do
  begin
    n := n + 1;
    done := (n * n > 20) or (n = 3) and (n > 5);
  end;
  Print(IntToStr(n));                                       // expect: 5
  flag := (n > 4) and done;
  if flag and not (n = 4) then Print('third');              // expect: third
  Print(BoolToStr((n > 9) or flag, True) + ' ' + BoolToStr(not ((n > 9) or flag), True)); // expect: True False
  i := 6;
  Print(IntToStr(i and 3) + ' ' + IntToStr(i or 1));       // expect: 2 7
  v := 12;
  if (n = 5) and (v and 4 = 4) then Print('fourth');        // expect: fourth
end.
