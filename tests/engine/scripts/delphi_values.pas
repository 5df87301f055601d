// Variant "+", FormatFloat's exponents and quoted text, Format's %e and the
// Integer range of StrToInt as Delphi has them (checked against fpc -Mdelphi
// where it agrees with Delphi's documentation).
var
  v: Variant;

procedure Check(const s: string);
begin
  try
    Print(IntToStr(StrToInt(s)));
  except
    on E: EConvertError do Print(E.ClassName + ': ' + E.Message);
  end;
end;

begin
  // A text and a number add (the text converted); only two texts join.
  v := '12';
  Print(v + 3);                                                      // expect: 15
  v := 3;
  Print(v + '4');                                                    // expect: 7
  v := '1.5';
  Print(v + 1);                                                      // expect: 2.5
  v := '12';
  v := v + '3';
  Print(v);                                                          // expect: 123
  v := '12';
  v := v + 3;
  Print(v);                                                          // expect: 15
  try
    v := 'a';
    Print(v + 3);
  except
    on E: Exception do Print(E.ClassName + ': ' + E.Message);          // expect: EVariantError: Could not convert variant of type (String) into type (Double)
  end;

  Print(FormatFloat('0.00E+00', 1234.5) + '|' + FormatFloat('0.0E-0', 1234.5) + '|' + FormatFloat('0.0E-0', 0.00012345));  // expect: 1.23E+03|1.2E3|1.2E-4
  Print(FormatFloat('0.00E+00', -0.00012345) + '|' + FormatFloat('00.0E+0', 1234.5) + '|' + FormatFloat('0.###E+000', 1234.5));  // expect: -1.23E-04|12.3E+2|1.235E+003
  Print(FormatFloat('0.00E+00', 0) + '|' + FormatFloat('0.00E+00', 9.999) + '|' + FormatFloat('0.0e+00', 1234.5) + '|' + FormatFloat('#,##0.0E+0', 1234567));  // expect: 0.00E+00|1.00E+01|1.2e+03|1,234.6E+3
  Print(FormatFloat('"$"0.00', 5) + '|' + FormatFloat('''$''0.00', 5) + '|' + FormatFloat('0.00" kg"', 5) + '|' + FormatFloat('"$"0.00', -5));  // expect: $5.00|$5.00|5.00 kg|-$5.00
  Print(FormatFloat('#,##0.00;(#,##0.00);"zero"', -1234.5) + '|' + FormatFloat('#,##0.00;(#,##0.00);"zero"', 0) + '|' + FormatFloat('"a;b" 0', 7));  // expect: (1,234.50)|zero|a;b 7
  Print(Format('%e|%.3e|%.3e|%e', [1234.5, 1234.5, -0.000123, 0.0]));  // expect: 1.23450000000000E+003|1.23E+003|-1.23E-004|0.00000000000000E+000
  Print(Format('%10.2e|', [1.5]));                                   // expect:   1.5E+000|

  // StrToInt gives an Integer: a number beyond its range is not one.
  Check('2147483647');                                               // expect: 2147483647
  Check('99999999999');                                              // expect: EConvertError: '99999999999' is not a valid integer value
  Check('-2147483649');                                              // expect: EConvertError: '-2147483649' is not a valid integer value
  Check('$FFFFFFFF');                                                // expect: -1
  Print(IntToStr(StrToIntDef('2147483648', -1)) + '|' + IntToStr(StrToIntDef('-2147483648', -1)));  // expect: -1|-2147483648
  Print(IntToStr(StrToInt64('99999999999')));                        // expect: 99999999999
end.
