// Variables, constants, arithmetic and the three comment forms.
const
  Greeting = 'Hi';
  Big = -2147483648;
var
  a, b: Integer;
  r: Double;
  s: string;
  flag: Boolean;
{ a brace comment }
(* a paren-star comment *)
begin
  a := 7; b := 2;
  Print(IntToStr(a + b * 3));         // expect: 13
  Print(IntToStr(a div b) + ' ' + IntToStr(a mod b));  // expect: 3 1
  r := a / b;
  Print(FloatToStr(r));               // expect: 3.5
  Print(IntToStr(1 shl 4) + ' ' + IntToStr(256 shr 2));  // expect: 16 64
  Print(IntToStr(6 and 3) + IntToStr(6 or 1) + IntToStr(6 xor 2));  // expect: 274
  Print(IntToStr(Big));               // expect: -2147483648
  flag := (a > b) and not (a = b);
  if flag then Print('yes') else Print('no');  // expect: yes
  s := Greeting + ', ' + 'it''s me'#33;
  Print(s);                           // expect: Hi, it's me!
  Print(IntToStr(-a));                // expect: -7
  Print(IntToStr($FF));               // expect: 255
  Print(FloatToStr(1.5e2));           // expect: 150
  Print(IntToStr(Ord(#65)) + Chr(66));  // expect: 65B
  Print(IntToStr(Integer('41') + 1) + string(5) + BoolToStr(Boolean(1), True));  // expect: 425True
end.
