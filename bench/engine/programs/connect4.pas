// Four in a row on a 7x6 board: drop pieces by a fixed pseudo-random
// sequence and scan the whole board for a line of four after every drop.
var
  board: array[0..41] of Integer;
  height: array[0..6] of Integer;
  seed, game, moves, c, r, p, col, player, wins, draws, total: Integer;
  won: Boolean;

function Scan(who: Integer): Boolean;
var r, c, p: Integer;
begin
  Result := False;
  for r := 0 to 5 do
    for c := 0 to 6 do
    begin
      p := r * 7 + c;
      if board[p] = who then
      begin
        if (c <= 3) and (board[p + 1] = who) and (board[p + 2] = who) and (board[p + 3] = who) then Result := True
        else if (r <= 2) and (board[p + 7] = who) and (board[p + 14] = who) and (board[p + 21] = who) then Result := True
        else if (r <= 2) and (c <= 3) and (board[p + 8] = who) and (board[p + 16] = who) and (board[p + 24] = who) then Result := True
        else if (r <= 2) and (c >= 3) and (board[p + 6] = who) and (board[p + 12] = who) and (board[p + 18] = who) then Result := True;
      end;
    end;
end;

begin
  seed := 1; wins := 0; draws := 0; total := 0;
  for game := 1 to 12000 do
  begin
    for p := 0 to 41 do board[p] := 0;
    for c := 0 to 6 do height[c] := 0;
    player := 1; moves := 0; won := False;
    while (not won) and (moves < 42) do
    begin
      seed := (seed * 75 + 74) mod 65537;
      col := seed mod 7;
      while height[col] >= 6 do col := (col + 1) mod 7;
      board[height[col] * 7 + col] := player;
      height[col] := height[col] + 1;
      moves := moves + 1;
      won := Scan(player);
      if not won then player := 3 - player;
    end;
    if won then wins := wins + player else draws := draws + 1;
    total := total + moves;
  end;
  Print(IntToStr(wins) + ' ' + IntToStr(draws) + ' ' + IntToStr(total));
end.
