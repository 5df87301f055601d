// Stones: the players take turns taking one or more stones from a pile; who
// takes the last stone wins. The manager chooses the size of the pile and the
// most stones one move may take; the table replicates them. A move is a table
// command to everybody ("take", count): every client, the mover's own included,
// applies it the same way, and the mover saves the new state so that a user
// who joins later sees the same pile. The manager ends the game when the pile
// is empty.
var
  PileLabel, TurnLabel: TLabel;
  Takes: array of TButton;
  LastMover: String;
  // The seats seen leaving the running game, as ",2,": only they come back.
  SeatsAway: String;
  // The manager's own start, before the service marks the game running: the
  // first turn is told when it does.
  StartPending: Boolean;
  // How the last game ended, as it was said; empty while one runs.
  Outcome: String;

const
  MostTakes = 5;

function State: TConfigSection;
begin
  Result := game.Sections['heap'];
end;

// The state is registered with the seats; before that the pile is empty.
function Pile: Integer;
begin
  Result := 0;
  if State.paramExists('pile') then
    Result := State['pile'];
end;

function MaxTake: Integer;
begin
  Result := game.Config['max_take'];
end;

procedure Say(const Text: String);
begin
  game.StatusBar := Text;
  Speech.Text(Text);
end;

function MyTurn: Boolean;
begin
  Result := game.started and (Pile > 0) and (game.ActivePlayer <> nil) and game.ActivePlayer.my;
end;

procedure ShowState;
var
  I: Integer;
begin
  PileLabel.Caption := Lang.get('stones_pile') + ': ' + IntToStr(Pile);
  // After the end nobody has the turn: the page tells how it ended.
  if Outcome <> '' then
    TurnLabel.Caption := Outcome
  else if game.ActivePlayer = nil then
    TurnLabel.Caption := ''
  else if game.ActivePlayer.my then
    TurnLabel.Caption := Lang.get('stones_your_turn')
  else
    TurnLabel.Caption := Lang.get('stones_turn_of') + ' ' + game.ActivePlayer.Nickname;
  for I := 0 to MostTakes - 1 do
  begin
    Takes[I].Visible := I < MaxTake;
    Takes[I].Enabled := MyTurn and (I < Pile);
  end;
end;

// ---- Settings and state ----------------------------------------------------

procedure RegisterSettings(Sender: TObject);
begin
  TConfigSection(Sender).RegisterRemoteParam('stones', cpInt, 15, True);
  TConfigSection(Sender).RegisterRemoteParam('max_take', cpInt, 3, True);
end;

procedure RegisterState(Sender: TObject);
begin
  State.RegisterRemoteParam('pile', cpInt, 0);
  State.RegisterRemoteParam('winner', cpStr, '');
end;

procedure CheckSettings(Sender: TObject; var canStart: Boolean);
var
  Stones, Most: Integer;
begin
  Stones := game.Config['stones'];
  Most := game.Config['max_take'];
  canStart := (Stones >= 5) and (Stones <= 50) and (Most >= 2) and (Most <= MostTakes);
  if not canStart then
    Say(Lang.get('stones_bad_settings'));
end;

// ---- The game --------------------------------------------------------------

// Every client starts the same way; the manager's start carries it to the table.
// The first player hears the own turn with the start: the turn was set before
// the game ran, when no turn is told.
procedure GameStarts(Sender: TObject);
begin
  State['pile'] := game.Config['stones'];
  State['winner'] := '';
  LastMover := '';
  SeatsAway := '';
  Outcome := '';
  game.ActivePlayerIndex := 1;
  Say(Lang.get('stones_starts') + ' ' + IntToStr(Pile));
  StartPending := not game.started;
  if MyTurn then
    Speech.Text(Lang.get('stones_your_turn'));
  ShowState;
end;

// The service marks the game running: the manager's first turn begins.
procedure GameReady(Sender: TObject);
begin
  if not StartPending then
    Exit;
  StartPending := False;
  ShowState;
  if MyTurn then
    Speech.Text(Lang.get('stones_your_turn'));
end;

// When a player gave up, the first who did not is the winner; else none.
function Survivor: TPlayer;
var
  I: Integer;
  GaveUp: Boolean;
begin
  Result := nil;
  GaveUp := False;
  for I := 1 to game.CountPlayers do
    if game.Players[I]['giveup'] then
      GaveUp := True
    else if Result = nil then
      Result := game.Players[I];
  if not GaveUp then
    Result := nil;
end;

procedure TakeClicked(Sender: TObject);
begin
  if MyTurn then
    game.SendCommand(sc_to_all, ['take', TButton(Sender).Tag]);
end;

// A move of the seat that sent it; anything but a fair move of the active
// player is ignored.
procedure GameCommand(Sender: TObject; Params: array of Variant);
var
  Mover: TPlayer;
  Count: Integer;
  Line, Full: String;
begin
  Mover := TPlayer(Sender);
  if (Length(Params) < 2) or (VarToStr(Params[0]) <> 'take') or (game.ActivePlayer = nil) then
    Exit;
  Count := StrToIntDef(VarToStr(Params[1]), 0);
  if (Mover.Index <> game.ActivePlayer.Index) or (Count < 1) or (Count > MaxTake) or (Count > Pile) then
    Exit;
  State['pile'] := Pile - Count;
  LastMover := Mover.Nickname;
  Line := Mover.Nickname + ' ' + Lang.get('stones_takes') + ' ' + IntToStr(Count) + '.';
  Full := Line + ' ' + Lang.get('stones_pile') + ': ' + IntToStr(Pile);
  game.StatusBar := Full;
  // The mover's buttons go off under the focus, which goes on to the pile and
  // reads it: the mover hears the pile there, once.
  if Mover.my then
    Speech.Text(Line)
  else
    Speech.Text(Full);
  if Pile = 0 then
  begin
    State['winner'] := Mover.Username;
    // Only the manager's call ends the game.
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

// A player gave up while the game goes on for the others: the turns pass the
// seat by, and when it was the seat's turn, the next player's client takes it.
procedure PlayerGaveUp(Sender: TObject);
var
  Next: TPlayer;
  I, Left: Integer;
begin
  if not game.started or game.Stopped or (game.ActivePlayer = nil)
    or (game.ActivePlayer.Index <> TPlayer(Sender).Index) then
    Exit;
  // Too few left: the service ends the game.
  Left := 0;
  for I := 1 to game.CountPlayers do
    if not game.Players[I]['giveup'] then
      Left := Left + 1;
  if Left < game.MinCountPlayers then
    Exit;
  Next := game.NextPlayer(TPlayer(Sender));
  if (Next <> nil) and Next.my and (Next.Index <> TPlayer(Sender).Index) then
  begin
    game.ActivePlayer := Next;
    game.Save;
  end;
end;

procedure TurnChanged(Sender: TObject);
begin
  ShowState;
  if MyTurn then
    Speech.Text(Lang.get('stones_your_turn'));
end;

// The last stone wins; a game given up before it is won by the one who stayed.
procedure GameOver(Sender: TObject);
var
  Winner: TPlayer;
begin
  StartPending := False;
  Winner := nil;
  if Pile > 0 then
    Winner := Survivor;
  if Winner <> nil then
    Outcome := Winner.Nickname + ' ' + Lang.get('stones_wins')
  else if LastMover <> '' then
    Outcome := LastMover + ' ' + Lang.get('stones_wins');
  if Outcome <> '' then
    Say(Outcome);
  ShowState;
end;

procedure StateLoaded(Sender: TObject);
begin
  ShowState;
end;

// ---- The game page ---------------------------------------------------------

procedure BuildPage;
var
  I: Integer;
  Row: TPanel;
begin
  PileLabel := TLabel.Create(self, 'stones_pile', lpMatchParent, lpWrapContent, [rpTop]);
  TurnLabel := TLabel.Create(self, 'stones_your_turn', lpMatchParent, lpWrapContent, nil, [raBelow], PileLabel);
  Row := TPanel.Create(self, lpWrapContent, lpWrapContent, [rpCenterHorizontal], [raBelow], TurnLabel);
  SetLength(Takes, MostTakes);
  for I := 0 to MostTakes - 1 do
  begin
    if I = 0 then
      Takes[I] := TButton.Create(Row, 'stones_take', lpWrapContent, lpWrapContent, [rpLeft], nil, nil,
        True, False, 'TakeClicked')
    else
      Takes[I] := TButton.Create(Row, 'stones_take', lpWrapContent, lpWrapContent, nil,
        [raToRightOf, raAlignTop], Takes[I - 1], True, False, 'TakeClicked');
    Takes[I].Tag := I + 1;
    Takes[I].Caption := Lang.get('stones_take') + ' ' + IntToStr(I + 1);
  end;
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
  Say(TPlayer(Sender).Nickname + ' ' + Lang.get('stones_player_gone'));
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
    Say(TPlayer(Sender).Nickname + ' ' + Lang.get('stones_player_back'));
end;

begin
  game.onRegisterConfigParams := @RegisterSettings;
  game.onRegisterOtherParams := @RegisterState;
  game.onCheckConfig := @CheckSettings;
  game.onStart := @GameStarts;
  game.onReady := @GameReady;
  game.onCommand := @GameCommand;
  game.onActivePlayerChanged := @TurnChanged;
  game.onGiveup := @PlayerGaveUp;
  game.onOver := @GameOver;
  game.onPlayerDisconnect := @PlayerGone;
  game.onPlayerConnect := @PlayerBack;
  game.onConfigLoaded := @StateLoaded;
  self.Title := Lang.get('stones_title');
  BuildPage;
  ShowState;
  self.Init;
end.
