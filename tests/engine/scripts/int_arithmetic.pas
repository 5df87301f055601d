// Integer arithmetic over variables: results past 32 bits, negatives, division faults.
type
  TCounter = record
    Hits: Integer;
    Small: Byte;
  end;
var a, b, s: Int64;
    i, j, k: Integer;
    t: string;
    counts: array of Integer;
    c: array[1..2] of TCounter;
    v: Variant;

function Local(x: Integer): string;
var y: Int64; z: Integer;
begin
  y := x * 1000000;               // past 32 bits inside an expression, kept by an Int64
  z := (y * 10) div 1000000;
  Result := IntToStr(z) + ' ' + IntToStr((-x) mod 7) + ' ' + IntToStr(x div (-3));
end;

// Comparisons of a parameter with a constant and with another parameter, whatever they hold.
function Order(x, y: Variant): string;
begin
  Result := BoolToStr(x < 3, True) + ' ' + BoolToStr(x >= y, True) + ' ' + BoolToStr(x - 1 = y, True);
end;

begin
  i := 2000000000; j := 2000000000;
  s := i + j;
  Print(IntToStr(s));                   // expect: 4000000000
  k := 7;
  s := 0;
  s := s + (i * k) mod 1000;
  Print(IntToStr(s));                   // expect: 0
  Print(Local(50000));                  // expect: 500000 -6 -16666
  k := 0;
  try
    i := i mod k;
  except
    Print(ExceptionMessage);            // expect: Division by zero
  end;
  t := 'a';
  j := 5;
  t := t + IntToStr(j * 2 - 1);
  Print(t);                             // expect: a9
  // Items and fields added to in place wrap to their declared width.
  SetLength(counts, 3);
  j := 1;
  counts[j] := 2147483647;
  counts[j] := counts[j] + 1;
  Inc(counts[j + 1], 5);
  Dec(counts[0]);
  c[2].Hits := c[2].Hits - 3;
  Inc(c[2].Hits, 10);
  c[1].Small := 250;
  Inc(c[1].Small, 10);
  // Comparisons of values that are not 32-bit integers give the same answers.
  a := 5000000000;
  k := 7;
  v := 2.5;
  Print(BoolToStr(a > k, True) + ' ' + BoolToStr(v < k, True) + ' ' + BoolToStr(a - k = 4999999993, True));  // expect: True True True
  Print(Order(2, 2) + ' ' + Order(2.5, 3));  // expect: True True False True False False
  Print(Order(2147483647, -2147483648) + ' ' + Order(-2147483648, -2147483649));  // expect: False True False True True True
  try
    if counts[j + 5] > 0 then Print('read');
  except
    Print(ExceptionMessage);            // expect: Array index out of range: 6
  end;
  Print(IntToStr(counts[1]) + ' ' + IntToStr(counts[2]) + ' ' + IntToStr(counts[0]) + ' ' + IntToStr(c[2].Hits) + ' ' + IntToStr(c[1].Small));  // expect: -2147483648 5 -1 7 4
end.
