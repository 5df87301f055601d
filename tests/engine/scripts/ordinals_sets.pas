// Succ and Pred of integers, characters, enumerations and Booleans; Include and Exclude on sets.
type
  TColor = (clRed, clGreen, clBlue);
  TColors = set of TColor;
var c: TColor; cs: TColors; f: TReplaceFlags; s: string;
begin
  Print(IntToStr(Succ(41)) + ' ' + IntToStr(Pred(-9)) + ' ' + Succ('a') + Pred('b') + Succ('я'));  // expect: 42 -10 baѐ
  c := Succ(clRed);
  Print(IntToStr(Ord(c)) + IntToStr(Ord(Pred(clBlue))));   // expect: 11
  if Succ(False) and not Pred(True) then Print('booleans'); // expect: booleans
  try
    s := Succ('ab');
  except
    Print(ExceptionMessage);       // expect: Succ needs an ordinal value, not a string
  end;
  try
    Pred(False);
  except
    Print(ExceptionMessage);       // expect: Pred is out of range
  end;
  cs := [clRed];
  Include(cs, clBlue);
  Include(cs, clBlue);
  Exclude(cs, clRed);
  Exclude(cs, clGreen);
  if (clBlue in cs) and not (clRed in cs) then Print(IntToStr(Length(cs)));  // expect: 1
  Include(f, rfIgnoreCase);
  Print(StringReplace('aXa', 'x', '-', f));                 // expect: a-a
  Exclude(f, rfIgnoreCase);
  Print(StringReplace('aXa', 'x', '-', f));                 // expect: aXa
end.
