// Strings: 1-based indexing, UTF-8 code points, the string functions.
var s, t: string; i: Integer;
begin
  s := 'Hello';
  Print(s[1] + s[5]);              // expect: Ho
  s[1] := 'J';
  Print(s);                        // expect: Jello
  t := 'привет';
  Print(IntToStr(Length(t)) + ' ' + t[2] + ' ' + Copy(t, 3, 2));  // expect: 6 р ив
  Print(IntToStr(Pos('ве', t)));   // expect: 4
  s := Copy('a,b,,c', 1, 6);         // known to be plain ASCII
  Print(IntToStr(Pos(',', s)) + ' ' + IntToStr(Pos(',,', s)) + ' ' + IntToStr(Pos('', s)) + ' ' + IntToStr(Pos('x', s)) + ' ' + IntToStr(Pos('b', 'ñb')));  // expect: 2 4 0 0 2
  Delete(t, 1, 2);
  Print(t);                        // expect: ивет
  Insert('пр', t, 1);
  Print(t);                        // expect: привет
  Print(UpperCase('abc') + LowerCase('DEF'));  // expect: ABCdef
  Print('[' + Trim('  x  ') + ']');            // expect: [x]
  Print(IntToStr(CompareText('abc', 'ABC')));  // expect: 0
  // Long texts: equal runs, letters of both cases, the difference past them.
  Print(IntToStr(CompareText(StringOfChar('a', 64) + 'B', StringOfChar('a', 64) + 'b')));  // expect: 0
  Print(IntToStr(CompareText(StringOfChar('a', 70) + 'b', StringOfChar('A', 70) + 'C')));  // expect: -1
  Print(IntToStr(CompareText(StringOfChar('x', 40) + '_', StringOfChar('X', 40) + 'a')));  // expect: 30
  Print(IntToStr(CompareText(StringOfChar('a', 99), StringOfChar('A', 100))));  // expect: -1
  s := 'abc';
  SetLength(s, 2);
  Print(s);                        // expect: ab
  Print(StringReplace('a-b-c', '-', '+', [rfReplaceAll]));  // expect: a+b+c
  Print(Format('%d items, %s, %.2f, %5d|%-3s|', [3, 'x', 3.14159, 42, 'ab']));  // expect: 3 items, x, 3.14,    42|ab |
  Print(FormatFloat('#,##0.00', 1234567.891));  // expect: 1,234,567.89
  Print(FormatFloat('0.##', 2.5));              // expect: 2.5
  Print(FloatToStr(StrToFloat('2.25') * 2));    // expect: 4.5
  Print(IntToStr(StrToIntDef('zz', -1)));       // expect: -1
  Print(QuotedStr('it''s'));                    // expect: 'it''s'
  t := '';
  for i := 1 to Length('abc') do t := 'abc'[i] + t;
  Print(t);                        // expect: cba
  Print('line' + #13#10 = 'line'#13#10);  // expect: True
  Print(AnsiUpperCase('привет, ёж') + LowerCase('ÄÖ'));  // expect: ПРИВЕТ, ЁЖäö
  Print(Copy('abc', 2, MaxInt) + IntToStr(Length(sLineBreak)));  // expect: bc2
  t := 'привет';
  Print(DeleteStr(t, 2, 3) + ' ' + t + ' ' + IntToStr(AnsiPos('ет', t)));  // expect: пет привет 5
  Print(NameCase('jEAN-luc  o''neil ёлка'));  // expect: Jean-Luc  O'neil Ёлка
  Print(BoolToStr(ValidInt('-12'), True) + BoolToStr(ValidInt('1.5'), True) + BoolToStr(ValidInt('x'), True));  // expect: TrueFalseFalse
  Print(BoolToStr(ValidFloat('1.5'), True) + BoolToStr(ValidFloat('1,5'), True) + BoolToStr(ValidFloat('-3'), True));  // expect: TrueFalseTrue
end.
