// Text built piece by piece, appended in place: the pieces see the text as
// it was, and Length stays right after every kind of edit.
var s, t: string; i: Integer; v: Variant;

function Shout: string;
begin
  Result := UpperCase(s);
end;

begin
  s := 'ab';
  s := s + '-' + IntToStr(Length(s)) + Shout;
  Print(s);                                  // expect: ab-2AB
  t := s;
  s := s + '+' + t + '.';
  Print(s + ' ' + t);                        // expect: ab-2AB+ab-2AB. ab-2AB
  s := '';
  for i := 1 to 5 do
    s := s + 'x' + IntToStr(i);
  Print(s + ' ' + IntToStr(Length(s)));      // expect: x1x2x3x4x5 10
  Delete(s, 1, 4);
  Print(IntToStr(Length(s)));                // expect: 6
  s := s + 'y' + 'z';
  Insert('--', s, 2);
  Print(s + ' ' + IntToStr(Length(s)));      // expect: x--3x4x5yz 10
  SetLength(s, 3);
  s := s + 'w' + 'v';
  s[1] := 'Q';
  Print(s + ' ' + IntToStr(Length(s)));      // expect: Q--wv 5
  s := 'é';
  for i := 1 to 3 do
    s := s + 'ü' + 'a';
  Print(IntToStr(Length(s)) + ' ' + Copy(s, 6, 2)); // expect: 7 üa
  s := '';
  s := s + 'a' + 'b' + 'c' + 'd' + 'e' + 'f' + 'g' + 'h' + 'i' + 'j' + IntToStr(Length(s));
  Print(s);                                  // expect: abcdefghij0
  // A number among the pieces: + adds from there on, as Variants do.
  s := '1';
  v := 5;
  s := s + '2' + v + '0';
  Print(s);                                  // expect: 17
end.
