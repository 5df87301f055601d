// Four in a Row: two players take turns dropping a disc (white for the first
// seat, black for the second) into one of seven columns of a board six rows
// high; the disc falls to the lowest free cell of its column. Who first has
// four discs in a line (across, up or diagonal) wins; a full board is a draw.
// The board is played by keys: Up and Down move between the rows (the top row
// first) and stay in the column, Left and Right between the columns, Enter
// drops a disc into the column of the cell. The board starts at the bottom
// row, where a disc lands first. A cell says its name (A1 is the bottom left
// one) and what lies on it. In special mode the board speaks for itself and a
// pointer click needs a second press. A move is a table command to everybody
// ("drop", column): every client, the mover's own included, checks and
// applies it the same way, and the mover saves the new state so that a user
// who joins later sees the same board. The manager ends the game when it is won or drawn.
var
  Board: TBoard;
  CellItems: array of TBoardItem;
  TurnLabel: TLabel;
  SpecialBox: TCheckBox;
  // The seats seen leaving the running game, as ",2,": only they come back.
  SeatsAway: String;

const
  Cols = 7;
  Rows = 6;
  CellCount = 42;
  CellSize = 48;
  Gap = 6;
  DropMs = 250;

function State: TConfigSection;
begin
  Result := game.Sections['grid'];
end;

function EmptyCells: String;
begin
  Result := StringOfChar('.', CellCount);
end;

// The marks of the cells, the bottom row first: "w", "b" or "." for an empty
// cell. A state that is not 42 such marks reads as an empty board.
function Cells: String;
var
  I: Integer;
  C, M: String;
begin
  Result := EmptyCells;
  if not State.paramExists('cells') then
    Exit;
  C := VarToStr(State['cells']);
  if Length(C) <> CellCount then
    Exit;
  for I := 1 to CellCount do
  begin
    M := Copy(C, I, 1);
    if (M <> 'w') and (M <> 'b') and (M <> '.') then
      Exit;
  end;
  Result := C;
end;

function MarkAt(const C: String; Col, Row: Integer): String;
begin
  Result := '';
  if (Col >= 0) and (Col < Cols) and (Row >= 0) and (Row < Rows) then
    Result := Copy(C, Row * Cols + Col + 1, 1);
end;

// Four discs of one colour from a cell on in the direction (DC, DR).
function FourFrom(const C: String; Col, Row, DC, DR: Integer): Boolean;
var
  K: Integer;
  M: String;
begin
  M := MarkAt(C, Col, Row);
  Result := (M = 'w') or (M = 'b');
  for K := 1 to 3 do
    if Result and (MarkAt(C, Col + K * DC, Row + K * DR) <> M) then
      Result := False;
end;

function HasFour(const C: String): Boolean;
var
  Col, Row: Integer;
begin
  Result := False;
  for Row := 0 to Rows - 1 do
    for Col := 0 to Cols - 1 do
      if not Result then
        Result := FourFrom(C, Col, Row, 1, 0) or FourFrom(C, Col, Row, 0, 1) or FourFrom(C, Col, Row, 1, 1)
          or FourFrom(C, Col, Row, -1, 1);
end;

// The lowest free row of a column, -1 when the column is full.
function FreeRow(const C: String; Col: Integer): Integer;
var
  Row: Integer;
begin
  Result := -1;
  for Row := Rows - 1 downto 0 do
    if MarkAt(C, Col, Row) = '.' then
      Result := Row;
end;

function MarkOf(Seat: TPlayer): String;
begin
  if Seat.Index = 1 then
    Result := 'w'
  else
    Result := 'b';
end;

function MarkName(const Mark: String): String;
begin
  if Mark = 'w' then
    Result := Lang.get('fours_white')
  else if Mark = 'b' then
    Result := Lang.get('fours_black')
  else
    Result := Lang.get('fours_empty');
end;

function ColumnName(Col: Integer): String;
begin
  Result := Chr(Ord('A') + Col);
end;

function CellName(Index: Integer): String;
begin
  Result := ColumnName(Index mod Cols) + IntToStr(Index div Cols + 1);
end;

function Playing: Boolean;
var
  C: String;
begin
  C := Cells;
  Result := game.started and (game.ActivePlayer <> nil) and (Pos('.', C) > 0) and not HasFour(C);
end;

function MyTurn: Boolean;
begin
  Result := Playing and game.ActivePlayer.my;
end;

procedure Say(const Text: String);
begin
  game.StatusBar := Text;
  Speech.Text(Text);
end;

function TurnText: String;
begin
  Result := '';
  if not Playing then
    Exit;
  if game.ActivePlayer.my then
    Result := Lang.get('fours_your_turn') + ', ' + MarkName(MarkOf(game.ActivePlayer))
  else
    Result := Lang.get('fours_turn_of') + ' ' + game.ActivePlayer.Nickname;
end;

// Every cell says what lies on it; the screen reader hears the new name of
// the focused one when a disc lands there.
procedure ShowState;
var
  I: Integer;
  C: String;
begin
  C := Cells;
  for I := 0 to CellCount - 1 do
  begin
    CellItems[I].Caption := CellName(I) + ', ' + MarkName(Copy(C, I + 1, 1));
    CellItems[I].RepaintWhenRefresh;
  end;
  TurnLabel.Caption := TurnText;
  Board.Refresh;
end;

// ---- Drawing ---------------------------------------------------------------

// Images are drawn transparent: their bottom left pixel names the colour that
// is left out, so it gets one the board never shows.
procedure MarkTransparentColour(P: TPainter; Height: Integer);
begin
  P.PaintColor := clFuchsia;
  P.drawPoint(0, Height - 1);
end;

procedure PaintRow(Sender: TObject);
var
  Row: TBoardRegion;
  P: TPainter;
begin
  Row := TBoardRegion(Sender);
  P := Painter.Capture(Row.Bitmap);
  P.PaintStyle := psFill;
  P.PaintColor := clRoyalBlue;
  P.drawRectangle(0, 0, Row.Width, Row.Height);
  MarkTransparentColour(P, Row.Height);
end;

procedure PaintCell(Sender: TObject);
var
  Item: TBoardItem;
  P: TPainter;
  Mark: String;
begin
  Item := TBoardItem(Sender);
  Mark := Copy(Cells, Item.Data + 1, 1);
  P := Painter.Capture(Item.BitMap);
  P.PaintStyle := psFill;
  P.PaintColor := clRoyalBlue;
  P.drawRectangle(0, 0, Item.Width, Item.Height);
  if Mark = 'w' then
    P.PaintColor := clWhite
  else if Mark = 'b' then
    P.PaintColor := clBlack
  else
    P.PaintColor := clLightSteelBlue;
  P.drawOval(4, 4, Item.Width - 8, Item.Height - 8);
  MarkTransparentColour(P, Item.Height);
end;

// A dropped disc falls from above its column to its cell; the cell shows it
// once it has landed.
procedure DiscLanded(Sender: TObject);
var
  Cell: Integer;
begin
  Cell := TSurfaceAnimation(Sender).Data;
  if (Cell >= 0) and (Cell < CellCount) then
    CellItems[Cell].Moving := False;
  Board.Refresh;
end;

procedure DropDisc(Cell: Integer);
var
  Item: TBoardItem;
begin
  Item := CellItems[Cell];
  Item.Repaint;
  Item.Moving := True;
  Board.moveBitmap(Item.BitMap, Item.absLeft, 0, Item.absLeft, Item.absTop, DropMs, 0, 'DiscLanded', Cell);
end;

// ---- State -----------------------------------------------------------------

procedure RegisterState(Sender: TObject);
begin
  State.RegisterRemoteParam('cells', cpStr, EmptyCells);
  State.RegisterRemoteParam('winner', cpStr, '');
end;

// ---- The game --------------------------------------------------------------

// Every client starts the same way; the manager's start carries it to the table.
procedure GameStarts(Sender: TObject);
begin
  State['cells'] := EmptyCells;
  State['winner'] := '';
  SeatsAway := '';
  game.ActivePlayerIndex := 1;
  Say(Lang.get('fours_starts'));
  if game.MyPlayer <> nil then
    Speech.Text(Lang.get('fours_you_play') + ' ' + MarkName(MarkOf(game.MyPlayer)));
  ShowState;
end;

// Enter, or a confirmed click, on a cell: a disc for its column.
procedure CellClicked(Sender: TObject);
var
  Col: Integer;
begin
  Col := TBoardItem(Sender).Data mod Cols;
  if not Playing then
    Say(Lang.get('fours_not_playing'))
  else if not MyTurn then
    Say(Lang.get('fours_not_your_turn'))
  else if FreeRow(Cells, Col) < 0 then
    Say(Lang.get('fours_full'))
  else
    game.SendCommand(sc_to_all, ['drop', Col]);
end;

// A move of the seat that sent it; anything but a fair move of the active
// player into a column with room, in a running game, is ignored.
procedure GameCommand(Sender: TObject; Params: array of Variant);
var
  Mover: TPlayer;
  Col, Row, Cell: Integer;
  C, Mark: String;
begin
  Mover := TPlayer(Sender);
  if (Length(Params) < 2) or (VarToStr(Params[0]) <> 'drop') or not Playing then
    Exit;
  if Mover.Index <> game.ActivePlayer.Index then
    Exit;
  Col := StrToIntDef(VarToStr(Params[1]), -1);
  C := Cells;
  if (Col < 0) or (Col >= Cols) then
    Exit;
  Row := FreeRow(C, Col);
  if Row < 0 then
    Exit;
  Cell := Row * Cols + Col;
  Mark := MarkOf(Mover);
  C := Copy(C, 1, Cell) + Mark + Copy(C, Cell + 2, CellCount);
  State['cells'] := C;
  Say(Mover.Nickname + ' ' + Lang.get('fours_drops') + ' ' + MarkName(Mark) + ' ' + Lang.get('fours_disc') + ' '
    + CellName(Cell));
  DropDisc(Cell);
  if HasFour(C) then
  begin
    State['winner'] := Mover.Username;
    Say(Mover.Nickname + ' ' + Lang.get('fours_wins'));
    // Only the manager's call ends the game.
    game.Over;
  end
  else if Pos('.', C) = 0 then
  begin
    Say(Lang.get('fours_draw'));
    game.Over;
  end
  else
  begin
    game.ActivePlayer := game.NextPlayer(Mover);
    if Mover.my then
      game.Save;
  end;
  ShowState;
end;

// Everybody hears whose turn it is now, not only the player who has it: the
// label alone leaves a blind player guessing who moves next.
procedure TurnChanged(Sender: TObject);
begin
  ShowState;
  if Playing then
    Speech.Text(TurnText);
end;

procedure StateChanged(Sender: TObject);
begin
  ShowState;
end;

// Up and Down keep the column: every row is entered on the cell of the
// column the player is in, so a column reads from top to bottom.
procedure CellFocused(Sender: TObject; var Speak: String);
var
  R, Col: Integer;
begin
  Col := TBoardItem(Sender).Data mod Cols;
  for R := 0 to Rows - 1 do
    CellItems[R * Cols + Col].Owner.Default := CellItems[R * Cols + Col];
end;

procedure SpecialClicked(Sender: TObject);
begin
  Board.SpecMode := SpecialBox.Checked;
end;

// ---- The game page ---------------------------------------------------------

// The rows from the top one down, so that Down goes down the board; each
// cell knows its index in the state.
procedure BuildBoard;
var
  R, Row, Col: Integer;
  Region: TBoardRegion;
begin
  Board := TBoard.Create(self, 'fours', lpMatchParent, lpMatchParent, nil, [raBelow], SpecialBox);
  SetLength(CellItems, CellCount);
  for R := 0 to Rows - 1 do
  begin
    Row := Rows - 1 - R;
    Region := Board.add('row' + IntToStr(Row + 1), Gap, CellSize + Gap + R * (CellSize + Gap),
      Cols * (CellSize + Gap) + Gap, CellSize + Gap, Row, 'PaintRow');
    Region.Caption := Lang.get('fours_row') + ' ' + IntToStr(Row + 1);
    // The cell's name says where it is.
    Region.NoSpeakPosition := True;
    Region.onClickItem := 'CellClicked';
    Region.onFocusItem := 'CellFocused';
    for Col := 0 to Cols - 1 do
      CellItems[Row * Cols + Col] := Region.add(CellName(Row * Cols + Col), Gap + Col * (CellSize + Gap), Gap div 2,
        CellSize, CellSize, Row * Cols + Col, 'PaintCell');
    // Until a cell has had the focus, a row is entered on its middle column.
    Region.Default := CellItems[Row * Cols + Cols div 2];
  end;
  // The arrows start where a disc lands first.
  Board.Default := Board.Items['row1'];
end;

procedure BuildPage;
var
  Help: TLabel;
begin
  Help := TLabel.Create(self, 'fours_help', lpMatchParent, lpWrapContent, [rpTop]);
  TurnLabel := TLabel.Create(self, 'fours_your_turn', lpMatchParent, lpWrapContent, nil, [raBelow], Help);
  SpecialBox := TCheckBox.Create(self, 'fours_special', False, lpMatchParent, lp24px, nil, [raBelow], TurnLabel,
    True, True, 'SpecialClicked');
  BuildBoard;
  SpecialBox.Checked := Board.SpecMode;
end;

// A seated player's connection went or came back during the game: the game
// keeps the seat and waits, and the others hear it. A player who gave up, or
// leaves after the game's end, is not waited for; only a seat seen leaving
// comes back.
procedure PlayerGone(Sender: TObject);
var
  Key: String;
begin
  Key := ',' + IntToStr(TPlayer(Sender).Index) + ',';
  if not game.started or game.Stopped or TPlayer(Sender)['giveup'] or (Pos(Key, SeatsAway) > 0) then
    Exit;
  SeatsAway := SeatsAway + Key;
  Say(TPlayer(Sender).Nickname + ' ' + Lang.get('fours_player_gone'));
end;

procedure PlayerBack(Sender: TObject);
var
  Key: String;
  At: Integer;
begin
  Key := ',' + IntToStr(TPlayer(Sender).Index) + ',';
  At := Pos(Key, SeatsAway);
  if At = 0 then
    Exit;
  Delete(SeatsAway, At, Length(Key));
  if game.started and not game.Stopped then
    Say(TPlayer(Sender).Nickname + ' ' + Lang.get('fours_player_back'));
end;

// The board shows the end; a game given up is won by the one who stayed.
procedure GameOver(Sender: TObject);
var
  I: Integer;
  GaveUp: Boolean;
  Winner: TPlayer;
begin
  ShowState;
  GaveUp := False;
  Winner := nil;
  for I := 1 to game.CountPlayers do
    if game.Players[I]['giveup'] then
      GaveUp := True
    else if Winner = nil then
      Winner := game.Players[I];
  if GaveUp and (Winner <> nil) then
    Say(Winner.Nickname + ' ' + Lang.get('fours_wins'));
end;

begin
  game.onRegisterOtherParams := @RegisterState;
  game.onStart := @GameStarts;
  game.onCommand := @GameCommand;
  game.onActivePlayerChanged := @TurnChanged;
  game.onOver := @GameOver;
  game.onPlayerDisconnect := @PlayerGone;
  game.onPlayerConnect := @PlayerBack;
  game.onConfigLoaded := @StateChanged;
  self.Title := Lang.get('fours_title');
  BuildPage;
  ShowState;
  self.Init;
end.
