// Low/High of types, for over enumerations and characters, converting typecasts,
// integer widths kept on store, cast, Inc and Dec; set operators.
type
  TColor = (clRed, clGreen, clBlue);
  TColors = set of TColor;
var
  c: TColor;
  ch: Char;
  s: string;
  b: Byte;
  w: Word;
  si: ShortInt;
  sm: SmallInt;
  i: Integer;
  u: Cardinal;
  big: Int64;
  x, y: TColors;
  bl: Boolean;
begin
  Print(IntToStr(Ord(Low(TColor))) + IntToStr(Ord(High(TColor))) + ' ' + IntToStr(High(Integer)) + ' ' + IntToStr(Low(Integer)));  // expect: 02 2147483647 -2147483648
  Print(IntToStr(High(Byte)) + ' ' + IntToStr(Low(ShortInt)) + ' ' + IntToStr(High(Word)) + ' ' + IntToStr(High(SmallInt)) + ' ' + IntToStr(High(Cardinal)));  // expect: 255 -128 65535 32767 4294967295
  s := '';
  for c := Low(TColor) to High(TColor) do s := s + IntToStr(Ord(c));
  for c := clBlue downto clGreen do s := s + '.' + IntToStr(Ord(c));
  Print(s);  // expect: 012.2.1
  s := '';
  for ch := 'a' to 'e' do s := s + ch;
  for ch := 'Z' downto 'X' do s := s + UpCase(ch);
  Print(s);  // expect: abcdeZYX
  s := '';
  for bl := False to True do s := s + BoolToStr(bl, True);
  Print(s);  // expect: FalseTrue
  Print(Char(72) + Char(105) + ' ' + IntToStr(Byte(300)) + ' ' + IntToStr(ShortInt(200)) + ' ' + IntToStr(Word(-1)) + ' ' + IntToStr(SmallInt(40000)));  // expect: Hi 44 -56 65535 -25536
  Print(IntToStr(Byte('A')) + ' ' + IntToStr(Ord('z')) + ' ' + IntToStr(Integer(clBlue)));  // expect: 65 122 2
  b := 250; Inc(b, 10);
  si := 127; Inc(si);
  w := 0; Dec(w);
  sm := -32768; Dec(sm);
  Print(IntToStr(b) + ' ' + IntToStr(si) + ' ' + IntToStr(w) + ' ' + IntToStr(sm));  // expect: 4 -128 65535 32767
  i := MaxInt; Inc(i);
  u := 0; Dec(u);
  Print(IntToStr(i) + ' ' + IntToStr(u));  // expect: -2147483648 4294967295
  i := 2147483647;
  i := i + 1;
  big := 2147483647;
  big := big + 1;
  b := 255;
  b := b + 1;
  Print(IntToStr(i) + ' ' + IntToStr(big) + ' ' + IntToStr(b));  // expect: -2147483648 2147483648 0
  i := 100000;
  i := i * i;
  Print(IntToStr(i));  // expect: 1410065408
  x := [clRed, clGreen];
  y := [clGreen, clBlue];
  if x + y = [clRed, clGreen, clBlue] then Print('union');  // expect: union
  if x - y = [clRed] then Print('difference');  // expect: difference
  if x * y = [clGreen] then Print('intersection');  // expect: intersection
  if ([clGreen] <= y) and not (x <= y) and (y >= [clBlue]) then Print('subset');  // expect: subset
  if [clBlue, clGreen] = y then Print('any order');  // expect: any order
  x := x + [clBlue];
  if clBlue in x then Print('added');  // expect: added
end.
