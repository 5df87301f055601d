// Format checks each value against its directive as Delphi does: a value it
// does not take, a missing value and a broken directive raise EConvertError
// naming the format; what it takes still prints (a whole number under a
// floating directive too: a script's values carry no declared type).
procedure Check(const f: string; const args: array of const);
begin
  try
    Print(Format(f, args));
  except
    on E: EConvertError do Print('EConvertError: ' + E.Message);
  end;
end;

var
  d: Double;
  v: Variant;
begin
  Check('%d', [2.5]);           // expect: EConvertError: Format '%d' invalid or incompatible with argument
  Check('%d', ['text']);        // expect: EConvertError: Format '%d' invalid or incompatible with argument
  Check('%d', ['12']);          // expect: EConvertError: Format '%d' invalid or incompatible with argument
  Check('%d', [True]);          // expect: EConvertError: Format '%d' invalid or incompatible with argument
  Check('%d %d', [1]);          // expect: EConvertError: No argument for format '%d %d'
  Check('%x', ['ff']);          // expect: EConvertError: Format '%x' invalid or incompatible with argument
  Check('%u', [1.0]);           // expect: EConvertError: Format '%u' invalid or incompatible with argument
  Check('%.2f', ['1.5']);       // expect: EConvertError: Format '%.2f' invalid or incompatible with argument
  Check('%*d', ['3', 1]);       // expect: EConvertError: Format '%*d' invalid or incompatible with argument
  Check('%*d', [3]);            // expect: EConvertError: No argument for format '%*d'
  Check('100%', []);            // expect: EConvertError: Format '100%' invalid or incompatible with argument
  Check('%k', [1]);             // expect: EConvertError: Format '%k' invalid or incompatible with argument
  Check('%s', []);              // expect: EConvertError: No argument for format '%s'
  d := 2.5;
  v := 7;
  Check('%d|%x|%.1f|%.1f|%s|%s', [v, 255, d, 3, 'a', 4]);  // expect: 7|FF|2.5|3.0|a|4
  try
    Format('%d', ['x']);
  except
    on E: Exception do Print(E.ClassName);    // expect: EConvertError
  end;
  try
    raise Exception.CreateFmt('%d items', ['many']);
  except
    on E: EConvertError do Print('EConvertError: ' + E.Message);  // expect: EConvertError: Format '%d items' invalid or incompatible with argument
  end;
end.
