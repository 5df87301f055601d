// Dealing: shuffle a 52-card deck (Fisher-Yates), deal four hands of
// thirteen and count each hand's high-card points and longest suit.
var
  deck: array[0..51] of Integer;
  hands: array[0..3, 0..12] of Integer;
  seed, round, i, j, t, h, card, rank, points, best, longest: Integer;
  suits: array[0..3] of Integer;

function Next(n: Integer): Integer;
begin
  seed := (seed * 75 + 74) mod 65537;
  Result := seed mod n;
end;

begin
  seed := 3; best := 0; longest := 0;
  for i := 0 to 51 do deck[i] := i;
  for round := 1 to 40000 do
  begin
    for i := 51 downto 1 do
    begin
      j := Next(i + 1);
      t := deck[i]; deck[i] := deck[j]; deck[j] := t;
    end;
    for i := 0 to 51 do hands[i mod 4, i div 4] := deck[i];
    for h := 0 to 3 do
    begin
      points := 0;
      for i := 0 to 3 do suits[i] := 0;
      for i := 0 to 12 do
      begin
        card := hands[h, i];
        rank := card mod 13;
        if rank >= 9 then points := points + rank - 8;
        suits[card div 13] := suits[card div 13] + 1;
      end;
      if points > best then best := points;
      for i := 0 to 3 do
        if suits[i] > longest then longest := suits[i];
    end;
  end;
  Print(IntToStr(best) + ' ' + IntToStr(longest) + ' ' + IntToStr(deck[0]) + ' ' + IntToStr(deck[51]));
end.
