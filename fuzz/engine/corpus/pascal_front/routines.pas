// Procedures and functions: var and const parameters, defaults, Result, Exit, recursion.
var total: Integer;

procedure AddTo(var acc: Integer; const amount: Integer = 10);
begin
  acc := acc + amount;
end;

function Fact(n: Integer): Integer;
begin
  if n <= 1 then
  begin
    Result := 1;
    Exit;
  end;
  Result := n * Fact(n - 1);
end;

function Classify(n: Integer): string;
begin
  Classify := 'other';
  if n = 0 then Exit('zero');
  if n < 0 then Classify := 'negative';
end;

procedure Swap(var x, y: string);
var t: string;
begin
  t := x; x := y; y := t;
end;

// "out" names a parameter unless a name follows it.
procedure Split(const s: string; out head: string; var Out: Integer);
begin
  head := Copy(s, 1, 1);
  Out := Length(s);
end;

function NoArgs: Integer;
begin
  Result := 42;
end;

var p, q: string;
begin
  total := 1;
  AddTo(total);
  AddTo(total, 5);
  Print(IntToStr(total));          // expect: 16
  Print(IntToStr(Fact(10)));       // expect: 3628800
  Print(Classify(0) + ' ' + Classify(-3) + ' ' + Classify(3));  // expect: zero negative other
  p := 'left'; q := 'right';
  Swap(p, q);
  Print(p + ' ' + q);              // expect: right left
  Print(IntToStr(NoArgs + NoArgs()));  // expect: 84
  Split('abc', p, total);
  Print(p + IntToStr(total));      // expect: a3
end.
