// Format, FormatFloat and FloatToStr as Pascal prints them; IntToHex, CompareText, UpCase.
begin
  Print(Format('%.2f|%.1f|%.0f|%.2f', [2.675, 0.25, 2.5, -0.001]));  // expect: 2.68|0.3|3|0.00
  Print(Format('%8.3f|%-6d|%*d|%5s|%x|%.3d', [3.14159, 42, 5, 7, 'ab', 255, 7]));  // expect:    3.142|42    |    7|   ab|FF|007
  Print(Format('%n|%d%%|%s', [1234567.891, 50, 'x']));  // expect: 1,234,567.89|50%|x
  Print(FloatToStr(1E20) + '|' + FloatToStr(1.5E-7) + '|' + FloatToStr(0.1 + 0.2) + '|' + FloatToStr(1E15) + '|' + FloatToStr(0.00001) + '|' + FloatToStr(-2.5));  // expect: 1E20|1.5E-7|0.3|1E15|0.00001|-2.5
  Print(FloatToStr(123456789012345.0) + '|' + FloatToStr(1/3) + '|' + FloatToStr(2.0));  // expect: 123456789012345|0.333333333333333|2
  Print(FormatFloat('0.00', 2.675) + '|' + FormatFloat('#,##0.0', 1234567.25) + '|' + FormatFloat('0.0', 0.25) + '|' + FormatFloat('0', 2.5) + '|' + FormatFloat('0', -2.5));  // expect: 2.68|1,234,567.3|0.3|3|-3
  Print(IntToHex(-1, 2) + '|' + IntToHex(255, 4) + '|' + IntToHex(-2, 8));  // expect: FFFFFFFF|00FF|FFFFFFFE
  if CompareText('_', 'a') > 0 then Print('upper-case order');  // expect: upper-case order
  if (CompareText('abc', 'ABD') < 0) and (CompareText('Same', 'sAME') = 0) then Print('no case');  // expect: no case
  Print(UpCase('x') + UpCase('Q') + UpCase('1'));  // expect: XQ1
end.
