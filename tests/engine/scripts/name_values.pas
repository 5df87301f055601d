// Values[] and IndexOfName: names match whole and without regard to case,
// whatever other lines begin with, and with the separator a script sets.
var sl: TStringList;
begin
  sl := TStringList.Create;
  sl.Add('abc=1');
  sl.Add('ab');
  sl.Add('AB=2');
  sl.Add('a=b=3');
  sl.Add('=4');
  Print(sl.Values['ab'] + ' ' + sl.Values['ABC'] + ' ' + sl.Values['a'] + ' [' + sl.Values['a=b'] + '] ' + sl.Values['']); // expect: 2 1 b=3 [] 4
  Print(IntToStr(sl.IndexOfName('Ab')) + ' ' + IntToStr(sl.IndexOfName('abcd'))); // expect: 2 -1
  sl.Values['aB'] := '7';
  sl.Values['new'] := 'x';
  sl.Values['abc'] := '';                // an empty value removes the line (Delphi)
  Print(sl.CommaText);                   // expect: ab,aB=7,a=b=3,=4,new=x
  sl.NameValueSeparator := ':';
  sl.Add('Key:v');
  Print(sl.Values['KEY'] + ' ' + IntToStr(sl.IndexOfName('ab'))); // expect: v -1
  sl.Free;
end.
