// Every statement kind.
var i, j, n: Integer; s: string;
begin
  n := 0;
  for i := 1 to 10 do
  begin
    if i = 3 then Continue;
    if i = 8 then Break;
    n := n + i;
  end;
  Print(IntToStr(n));              // expect: 25
  s := '';
  for i := 3 downto 1 do s := s + IntToStr(i);
  Print(s);                        // expect: 321
  i := 0;
  while i < 5 do Inc(i, 2);
  Print(IntToStr(i));              // expect: 6
  repeat Dec(i) until i <= 2;
  Print(IntToStr(i));              // expect: 2
  for i := 1 to 5 do
    case i of
      1: Print('one');             // expect: one
      2, 3: Print('two or three'); // expect: two or three
                                   // expect: two or three
      4..9: Print('many');         // expect: many
                                   // expect: many
    end;
  s := 'beta';
  case s of
    'alpha': Print('A');
    'beta': Print('B');            // expect: B
  else
    Print('?');
  end;
  case 42 of
    1: Print('no');
  else
    Print('else'); Print('branch'); // expect: else
                                    // expect: branch
  end;
  j := 0;
  for i := 1 to 3 do
    for n := 1 to 3 do
      if n = 2 then Break else j := j + 1;
  Print(IntToStr(j));              // expect: 3
end.
