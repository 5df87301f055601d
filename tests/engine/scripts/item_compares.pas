// Items compared with variables and constants, as game boards are scanned:
// either side, every operator, indexes from variables, constants and sums,
// arrays from 1, and items or sides that are not integers.
var
  board: array[0..8] of Integer;
  cells: array[1..9] of Integer;
  mixed: array of Variant;
  who, p, q, i, hits: Integer;
  v: Variant;

function Line(a, b, c: Integer): Boolean;
begin
  Result := (board[a] = who) and (board[b] = who) and (board[c] = who);
end;

begin
  for i := 0 to 8 do board[i] := i mod 3;
  for i := 1 to 9 do cells[i] := 10 - i;
  who := 1; p := 3; q := 4;
  if (board[p + 1] = who) and (who = board[p - 2]) and (board[7] = who) then Print('sums'); // expect: sums
  hits := 0;
  for i := 0 to 8 do
  begin
    if board[i] < who then hits := hits + 1;
    if who < board[i] then hits := hits + 10;
    if board[i] >= 2 then hits := hits + 100;
    if 2 <= board[i] then hits := hits + 1000;
    if board[i * 2 mod 9] <> board[i] then hits := hits + 10000;
  end;
  Print(IntToStr(hits)); // expect: 63333
  if (cells[1] = 9) and (cells[p] = 7) and (cells[q + 5] = 1) and (cells[q - 3] > cells[9]) then Print('from one'); // expect: from one
  if Line(1, 4, 7) and not Line(0, 4, 8) then Print('lines'); // expect: lines
  if (board[q] > 0) or (board[p] > 0) or (board[8] > 5) then Print('or'); // expect: or
  SetLength(mixed, 3);
  mixed[0] := 1; mixed[1] := 'x'; mixed[2] := 2.5;
  if mixed[0] = who then Print('variant item'); // expect: variant item
  if (mixed[1] = 'x') and (mixed[2] > who) then Print('not integers'); // expect: not integers
  v := 1.0;
  if board[1] = v then Print('double side'); // expect: double side
  try
    p := 9;
    if (who = 1) and (board[p] = who) then Print('wrong');
  except
    Print('out of range'); // expect: out of range
  end;
end.
