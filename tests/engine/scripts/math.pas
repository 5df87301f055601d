// Maths.
var x, y: Double; n, m: Integer;

// Number arithmetic over parameters: integers stay integers until a Double joins.
function Mix(a: Double; b, c: Integer): string;
begin
  Result := FloatToStr(a * b - c / 4) + ' ' + IntToStr(b * c) + ' ' + FloatToStr(-a + Sqrt(b));
end;

begin
  Print(IntToStr(Round(2.5)) + IntToStr(Round(3.5)) + IntToStr(Trunc(-2.7)));  // expect: 24-2
  Print(FloatToStr(Int(3.9)) + ' ' + FloatToStr(Frac(1.25)));  // expect: 3 0.25
  Print(FloatToStr(Sqrt(16)) + ' ' + IntToStr(Abs(-5)));  // expect: 4 5
  Print(FormatFloat('0.000', Sin(Pi / 2) + Cos(0)));  // expect: 2.000
  Print(IntToStr(Random(1)));  // expect: 0
  Randomize;
  if Random < 1 then Print('random ok');  // expect: random ok
  Print(IntToStr(Max(3, 9) - Min(3, 9)));  // expect: 6
  Print(FloatToStr(Power(2, 10)));  // expect: 1024
  Print(IntToStr(Ceil(2.1)) + ' ' + IntToStr(Ceil(-2.9)) + ' ' + IntToStr(Floor(-2.1)) + ' ' + IntToStr(Floor(2.9)));  // expect: 3 -2 -3 2
  try
    Floor(1e300);
  except
    Print(ExceptionMessage);  // expect: Invalid floating point operation
  end;
  Print(Mix(1.5, 4, 2) + ' ' + Mix(0, 65536, 65536));  // expect: 5.5 8 0.5 -16384 4294967296 256
  n := -2147483648;
  m := 0;
  x := 2;
  y := 0;
  Print(FloatToStr(-n + x * 0.5) + ' ' + FloatToStr(n / 2));  // expect: 2147483649 -1073741824
  try
    x := x / y;
  except
    Print(ExceptionMessage);  // expect: Division by zero
  end;
  try
    x := n / m;
  except
    Print(ExceptionMessage);  // expect: Division by zero
  end;
  try
    x := Sqrt(n) + 1;
  except
    Print(ExceptionMessage);  // expect: Invalid floating point operation
  end;
end.
