// Case on integer labels: close labels, far-apart labels and ranges, values
// outside every label with and without else, and enumerations.
type TSuit = (Clubs, Diamonds, Hearts, Spades);
var i: Integer; s: string; suit: TSuit;

function Near(x: Integer): string;
begin
  case x of
    -2: Result := 'minus two';
    0, 1: Result := 'zero or one';
    2..4: Result := 'two to four';
    7: Result := 'seven';
  else
    Result := 'other';
  end;
end;

function Far(x: Integer): string;
begin
  Result := '-';
  case x of
    -1000000: Result := 'low';
    10..20, 500: Result := 'teens';
    100000..200000: Result := 'wide';
    2147483647: Result := 'max';
  end;
end;

begin
  s := '';
  for i := -3 to 8 do s := s + Near(i) + ';';
  Print(s); // expect: other;minus two;other;zero or one;zero or one;two to four;two to four;two to four;other;other;seven;other;
  Print(Far(-1000000) + ' ' + Far(-999999) + ' ' + Far(9) + ' ' + Far(10) + ' ' + Far(20) + ' ' + Far(21)); // expect: low - - teens teens -
  Print(Far(500) + ' ' + Far(99999) + ' ' + Far(100000) + ' ' + Far(150000) + ' ' + Far(200000) + ' ' + Far(200001)); // expect: teens - wide wide wide -
  Print(Far(2147483647) + ' ' + Far(-2147483647 - 1)); // expect: max -
  s := '';
  for suit := Clubs to Spades do
    case suit of
      Clubs, Spades: s := s + 'black ';
      Hearts: s := s + 'red ';
    else
      s := s + 'else ';
    end;
  Print(s + '.'); // expect: black else red black .
end.
