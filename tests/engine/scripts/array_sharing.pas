// Dynamic arrays share on assignment whatever made them (a literal, Copy, a
// function result); a record copies, but a dynamic array inside it is shared.
// A var parameter's new value is stored as the variable's declared type.
type
  TInts = array of Integer;
  THolder = record
    Items: TInts;
    Count: Integer;
  end;
  TSmall = record
    B: Byte;
    S: SmallInt;
  end;
var
  a, b, c: TInts;
  h1, h2: THolder;
  bytes: array of Byte;
  r: TSmall;
  i: Integer;
  s: string;

function Made: TInts;
begin
  Result := [4, 5, 6];
end;

procedure Touch(x: TInts);
begin
  x[0] := 99;
end;

procedure Grow(var n: Integer);
begin
  n := n + 300;
end;

procedure Lengthen(var t: string);
begin
  t := t + '!';
end;

begin
  a := [1, 2];
  b := a;
  b[0] := 10;
  Print(IntToStr(a[0]) + ' ' + IntToStr(b[0]));  // expect: 10 10
  c := Copy(a, 0, 2);
  b := c;
  b[1] := 20;
  Print(IntToStr(a[1]) + ' ' + IntToStr(c[1]));  // expect: 2 20
  a := Made;
  b := a;
  Touch(b);
  Print(IntToStr(a[0]));  // expect: 99
  h1.Items := [7, 8];
  h1.Count := 2;
  h2 := h1;
  h2.Count := 5;
  h2.Items[0] := 70;
  Print(IntToStr(h1.Count) + ' ' + IntToStr(h1.Items[0]));  // expect: 2 70
  s := 'ab';
  Lengthen(s);
  i := 10;
  Grow(i);
  Print(s + ' ' + IntToStr(i));  // expect: ab! 310
  SetLength(bytes, 2);
  bytes[0] := 255;
  Inc(bytes[0]);
  bytes[1] := 3;
  Dec(bytes[1], 5);
  r.S := 32767;
  Inc(r.S);
  r.B := 250;
  Inc(r.B, 10);
  Print(IntToStr(bytes[0]) + ' ' + IntToStr(bytes[1]) + ' ' + IntToStr(r.S) + ' ' + IntToStr(r.B));  // expect: 0 254 -32768 4
end.
