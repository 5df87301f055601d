// Tic-tac-toe: full minimax from the empty board, counting the positions.
var
  cells: array[0..8] of Integer;
  nodes: Integer;

function Wins(who: Integer): Boolean;
begin
  Result := ((cells[0] = who) and (cells[1] = who) and (cells[2] = who))
    or ((cells[3] = who) and (cells[4] = who) and (cells[5] = who))
    or ((cells[6] = who) and (cells[7] = who) and (cells[8] = who))
    or ((cells[0] = who) and (cells[3] = who) and (cells[6] = who))
    or ((cells[1] = who) and (cells[4] = who) and (cells[7] = who))
    or ((cells[2] = who) and (cells[5] = who) and (cells[8] = who))
    or ((cells[0] = who) and (cells[4] = who) and (cells[8] = who))
    or ((cells[2] = who) and (cells[4] = who) and (cells[6] = who));
end;

function Minimax(who, depth: Integer): Integer;
var i, score, best: Integer;
begin
  nodes := nodes + 1;
  if Wins(3 - who) then
  begin
    Result := -1;
    Exit;
  end;
  if depth = 9 then
  begin
    Result := 0;
    Exit;
  end;
  best := -2;
  for i := 0 to 8 do
    if cells[i] = 0 then
    begin
      cells[i] := who;
      score := -Minimax(3 - who, depth + 1);
      cells[i] := 0;
      if score > best then best := score;
    end;
  Result := best;
end;

var i, total: Integer;
begin
  total := 0;
  for i := 1 to 2 do
  begin
    nodes := 0;
    total := total + Minimax(1, 0);
  end;
  Print(IntToStr(total) + ' ' + IntToStr(nodes));
end.
