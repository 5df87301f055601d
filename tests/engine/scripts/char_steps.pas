// Inc and Dec of a Char and of a character of a string, with and without a
// step, as Delphi steps them: by character code, a Char wrapping at 16 bits;
// an integer as before.
var
  c: Char;
  s: string;
  n: Integer;
  b: Byte;
  letters: array[0..1] of Char;
begin
  c := 'a';
  Inc(c);
  Print(c);                                   // expect: b
  Inc(c, 2);
  Print(c);                                   // expect: d
  Dec(c);
  Print(c);                                   // expect: c
  Dec(c, 2);
  Print(c);                                   // expect: a
  s := 'abc';
  Inc(s[2]);
  Dec(s[1]);
  Inc(s[3], 23);
  Print(s);                                   // expect: `cz
  c := 'é';
  Inc(c);
  Print(c + ' ' + IntToStr(Ord(c)));          // expect: ê 234
  c := Chr(65535);
  Inc(c);
  Print(IntToStr(Ord(c)));                    // expect: 0
  Dec(c);
  Print(IntToStr(Ord(c)));                    // expect: 65535
  letters[1] := 'x';
  Inc(letters[1]);
  Print(letters[1]);                          // expect: y
  n := 7;
  Inc(n, 3);
  b := 0;
  Dec(b);
  Print(IntToStr(n) + ' ' + IntToStr(b));     // expect: 10 255
  for c := 'a' to 'c' do s := s + c;
  Print(s);                                   // expect: `czabc
end.
