// Three in a row against the computer, played on the accessible board: three
// rows of three cells and a row with the game's controls. Up and down move
// between the rows, keeping the column, left and right between the cells;
// Enter (or a click, in special mode a confirmed one) puts a cross; the
// computer answers with a nought. Every cell is spoken as its place and what
// lies on it. Escape, or the Close button after the board, closes the dialog.
var
  Board: TBoard;
  CloseButton: TButton;
  Cells: array of Integer; // 0 empty, 1 cross (the player), 2 nought (the computer)
  Finished: Boolean;

const
  CellSize = 64;

function CellName(Index: Integer): String;
begin
  Result := Copy('ABC', (Index mod 3) + 1, 1) + IntToStr(Index div 3 + 1);
end;

function MarkText(Mark: Integer): String;
begin
  if Mark = 1 then
    Result := Lang.get('rows_cross')
  else if Mark = 2 then
    Result := Lang.get('rows_nought')
  else
    Result := Lang.get('rows_empty');
end;

function CellItem(Index: Integer): TBoardItem;
begin
  Result := Board.Items[Index div 3].Items[Index mod 3];
end;

// The three cells of line L (0 to 2 rows, 3 to 5 columns, 6 and 7 diagonals).
function LineCell(L, K: Integer): Integer;
begin
  if L < 3 then
    Result := L * 3 + K
  else if L < 6 then
    Result := K * 3 + (L - 3)
  else if L = 6 then
    Result := K * 4
  else
    Result := 2 + K * 2;
end;

// 1 or 2 for a full line of one mark, 3 for a full board, else 0.
function Outcome: Integer;
var
  L, Mark, I: Integer;
begin
  Result := 0;
  for L := 0 to 7 do
  begin
    Mark := Cells[LineCell(L, 0)];
    if (Mark <> 0) and (Cells[LineCell(L, 1)] = Mark) and (Cells[LineCell(L, 2)] = Mark) then
    begin
      Result := Mark;
      Exit;
    end;
  end;
  Result := 3;
  for I := 0 to 8 do
    if Cells[I] = 0 then
      Result := 0;
end;

// The empty cell that completes a line of two marks of Mark; -1 for none.
function Completing(Mark: Integer): Integer;
var
  L, K, Count, Empty: Integer;
begin
  Result := -1;
  for L := 0 to 7 do
  begin
    Count := 0;
    Empty := -1;
    for K := 0 to 2 do
      if Cells[LineCell(L, K)] = Mark then
        Count := Count + 1
      else if Cells[LineCell(L, K)] = 0 then
        Empty := LineCell(L, K);
    if (Count = 2) and (Empty >= 0) then
    begin
      Result := Empty;
      Exit;
    end;
  end;
end;

// Win, else block, else the centre, a corner, any cell.
function ComputerChoice: Integer;
var
  I: Integer;
begin
  Result := Completing(2);
  if Result < 0 then
    Result := Completing(1);
  if (Result < 0) and (Cells[4] = 0) then
    Result := 4;
  for I := 0 to 8 do
    if (Result < 0) and (Cells[I] = 0) and (I mod 2 = 0) then
      Result := I;
  for I := 0 to 8 do
    if (Result < 0) and (Cells[I] = 0) then
      Result := I;
end;

procedure ShowCell(Index: Integer);
var
  Item: TBoardItem;
begin
  Item := CellItem(Index);
  Item.Caption := CellName(Index) + ' ' + MarkText(Cells[Index]);
  Item.RepaintWhenRefresh;
end;

procedure Place(Index, Mark: Integer);
begin
  Cells[Index] := Mark;
  ShowCell(Index);
end;

procedure AnnounceOutcome;
var
  Ending: Integer;
begin
  Ending := Outcome;
  if Ending = 0 then
    Exit;
  Finished := True;
  // After the move that ended it, not over it.
  if Ending = 1 then
    Speech.Text(Lang.get('rows_you_win'))
  else if Ending = 2 then
    Speech.Text(Lang.get('rows_computer_wins'))
  else
    Speech.Text(Lang.get('rows_draw'));
end;

procedure CellClicked(Sender: TObject);
var
  Index, Answer: Integer;
begin
  if Finished then
    Exit;
  Index := TBoardItem(Sender).Data;
  if Cells[Index] <> 0 then
  begin
    Speech.Text(Lang.get('rows_taken'), True);
    Exit;
  end;
  Place(Index, 1);
  Speech.Text(TBoardItem(Sender).Caption, True);
  AnnounceOutcome;
  if not Finished then
  begin
    Answer := ComputerChoice;
    Place(Answer, 2);
    Speech.Text(Lang.get('rows_computer') + ' ' + CellName(Answer));
    AnnounceOutcome;
  end;
  Board.Refresh;
end;

// Up and Down keep the column: every row is entered on the cell of the
// column the player is in, so a column reads from top to bottom.
procedure CellFocused(Sender: TObject; var Speak: String);
var
  R, Col: Integer;
begin
  Col := TBoardItem(Sender).Data mod 3;
  for R := 0 to 2 do
    CellItem(R * 3 + Col).Owner.Default := CellItem(R * 3 + Col);
end;

procedure PaintCell(Sender: TObject);
var
  Item: TBoardItem;
  Mark: Integer;
begin
  Item := TBoardItem(Sender);
  Mark := Cells[Item.Data];
  Painter.Capture(Item.BitMap);
  Painter.PaintStrokeWidth := 3;
  Painter.drawLine(0, 0, CellSize - 1, 0);
  Painter.drawLine(0, 0, 0, CellSize - 1);
  if Mark = 1 then
  begin
    Painter.drawLine(10, 10, CellSize - 10, CellSize - 10);
    Painter.drawLine(CellSize - 10, 10, 10, CellSize - 10);
  end
  else if Mark = 2 then
    Painter.drawOval(10, 10, CellSize - 10, CellSize - 10);
end;

procedure NewGame(Sender: TObject);
var
  I: Integer;
begin
  for I := 0 to 8 do
    Place(I, 0);
  Finished := False;
  Speech.Text(Lang.get('rows_started'), True);
  Board.Refresh;
end;

procedure CloseClicked(Sender: TObject);
begin
  self.Close(True);
end;

procedure BuildBoard;
var
  R, C: Integer;
  Row: TBoardRegion;
  Cell: TBoardItem;
begin
  Board := TBoard.Create(self, 'rows', lpMatchParent, lpFiveSixthOfParent, [rpTop]);
  for R := 0 to 2 do
  begin
    Row := Board.add('rows_row' + IntToStr(R + 1), 20, 20 + R * CellSize, 3 * CellSize, CellSize);
    Row.Caption := Lang.get('rows_row') + ' ' + IntToStr(R + 1);
    Row.OnClickItem := 'CellClicked';
    Row.OnPaintItem := 'PaintCell';
    Row.onFocusItem := 'CellFocused';
    for C := 0 to 2 do
    begin
      Cell := Row.add('cell', C * CellSize, 0, CellSize, CellSize, R * 3 + C);
      Cell.Data := R * 3 + C;
    end;
    // Until a cell has had the focus, a row is entered on its middle cell.
    Row.Default := Row.Items[1];
  end;
  Row := Board.add('rows_controls', 20, 40 + 3 * CellSize, 3 * CellSize, 40);
  Cell := Row.add('rows_new_game', 0, 0, 3 * CellSize, 40);
  Cell.onClick := 'NewGame';
  Board.Default := Board.Items[1];
  // After the board, so that the board has the focus when the dialog opens.
  CloseButton := TButton.Create(self, 'rows_close', lpWrapContent, lpWrapContent, [rpLeft], [raBelow], Board, True,
    True, 'CloseClicked');
  CloseButton.Cancel := True;
end;

begin
  self.Title := Lang.get('rows_title');
  SetLength(Cells, 9);
  BuildBoard;
  NewGame(nil);
end.
