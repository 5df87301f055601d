// High Card: two players get a few cards each from a deck of nines to aces.
// In each round the leader plays a card to the table, then the other player;
// the higher card takes the round (aces are highest; between equal values,
// spades beat hearts beat diamonds beat clubs) and its player leads the next
// one. Who takes more rounds wins.
//
// The cards live on the card table: the manager's client creates and shuffles
// the deck at the start and deals once the service has shuffled it; a player
// plays by clicking one of the own cards ("My"), which moves it to the table;
// the manager's client takes each full trick back to the deck, counts the
// point and passes the lead. Every change travels as the game's state, and a
// line in "said" tells every client what happened.
var
  T: TCardTable;
  Deck: TDeckCards;
  Mine, Pile: TGroupCards;
  AwaitShuffle: Boolean;
  // Set while this client moves cards to or from the table itself: the pile's
  // change is then its own move, which the mover handles.
  OwnMove: Boolean;
  // The round and the cards on the table when the user was last asked to play.
  TurnAsked: String;
  // The cards of the trick the manager took last: a list that shows them
  // again before the service's answer is no new trick.
  TakenTrick: String;
  // The seats seen leaving the running game, as ",2,": only they come back.
  SeatsAway: String;

function State: TConfigSection;
begin
  Result := game.Sections['highcard'];
end;

function Rounds: Integer;
begin
  Result := game.Config['rounds'];
end;

// The card service has played every command this table queued.
function QueueEmpty: Boolean;
begin
  Result := T.canMove;
end;

function IsManager: Boolean;
begin
  Result := (game.MyPlayer <> nil) and game.MyPlayer.manager;
end;

// The own cards are in the hand with their faces: the manager's client deals
// them face down, and the service then shows each player the own cards.
function CardsKnown: Boolean;
begin
  Result := (Mine <> nil) and (Mine.count > 0) and (Mine.FirstCard.ValueAndSuit > 0);
end;

// The own turn, and the table as it is then: empty for the leader, the
// leader's card for the other. The service sends a move and the cards it moved
// one after the other, so the turn waits for both.
function MyTurn: Boolean;
var
  OnTable: Integer;
begin
  Result := game.started and (game.ActivePlayer <> nil) and game.ActivePlayer.my and CardsKnown;
  if not Result then
    Exit;
  OnTable := 1;
  if game.MyPlayer.Index = State['leader'] then
    OnTable := 0;
  Result := Pile.count = OnTable;
end;

// The user is asked to play once for each card.
procedure AskIfMyTurn;
var
  Key: String;
begin
  if not MyTurn then
    Exit;
  Key := IntToStr(State['round']) + '/' + IntToStr(Pile.count);
  if Key = TurnAsked then
    Exit;
  TurnAsked := Key;
  Speech.Text(Lang.get('hc_your_turn'));
end;

// Aces are high; the suit breaks a tie.
function Strength(C: TCard): Integer;
var
  V: Integer;
begin
  V := C.ValueAndSuit div 8;
  if V = 1 then
    V := 14;
  Result := V * 8 + C.ValueAndSuit mod 8;
end;

procedure Say(const Text: String);
begin
  game.StatusBar := Text;
  Speech.Text(Text);
end;

// ---- The card table ----------------------------------------------------------

procedure FormatPoints(Sender: TObject; var str: AnsiString);
begin
  str := VarToStr(TConfigParam(Sender).Value) + ' ' + Lang.get('hc_points');
end;

// A row of another player's hand is spoken with the player's name.
procedure FocusRow(Sender: TObject; var speak: AnsiString);
begin
  if Sender <> nil then
    speak := TPlayer(TConfigParam(Sender).Owner).Nickname + ', ' + speak;
end;

procedure Deal;
var
  R: Integer;
  First, Second: TPlayerCards;
begin
  First := game.Players[1].Cards;
  Second := game.Players[2].Cards;
  for R := 1 to Rounds do
  begin
    Deck.Cards[0].moveTo(First);
    Deck.Cards[0].moveTo(Second);
  end;
  State['leader'] := 1;
  game.ActivePlayerIndex := 1;
  if Rounds = 1 then
    State['said'] := Lang.get('hc_dealt') + ' 1 ' + Lang.get('hc_card')
  else
    State['said'] := Lang.get('hc_dealt') + ' ' + IntToStr(Rounds) + ' ' + Lang.get('hc_cards');
  game.Save;
end;

// The manager deals once the service has shuffled the deck.
procedure DeckChanged(Sender: TObject);
begin
  if AwaitShuffle and IsManager and (Deck.count >= 2 * Rounds) and QueueEmpty then
  begin
    AwaitShuffle := False;
    Deal;
  end;
end;

// The manager takes a full trick: the point, the lead, and at the end the
// game. Played is what the manager's own last card said, when it completed
// the trick.
procedure TakeTrick(const Played: String);
var
  Leader, Other, Winner, Loser: TPlayer;
  Text, Score: String;
begin
  Leader := game.Players[State['leader']];
  Other := game.NextPlayer(Leader);
  if Strength(Pile.Cards[0]) > Strength(Pile.Cards[1]) then
    Winner := Leader
  else
    Winner := Other;
  if Winner = Leader then
    Loser := Other
  else
    Loser := Leader;
  Winner['points'] := Winner['points'] + 1;
  TakenTrick := Pile.implodeIDS;
  Text := Winner.Nickname + ' ' + Lang.get('hc_wins_round') + ' ' + IntToStr(State['round']) + '.';
  if Played <> '' then
    Text := Played + '. ' + Text;
  OwnMove := True;
  Pile.moveTo(Deck);
  OwnMove := False;
  if Winner.Cards.count = 0 then
  begin
    Score := IntToStr(game.Players[1]['points']) + ' ' + Lang.get('hc_to') + ' ' + IntToStr(game.Players[2]['points']) + '.';
    game.ActivePlayerIndex := 0;
    // As many rounds each: nobody wins, whoever took the last one.
    if Winner['points'] = Loser['points'] then
    begin
      State['winner'] := '';
      State['said'] := Text + ' ' + Lang.get('hc_draw') + ', ' + Score;
    end
    else
    begin
      if Winner['points'] < Loser['points'] then
        Winner := Loser;
      State['winner'] := Winner.Username;
      State['said'] := Text + ' ' + Winner.Nickname + ' ' + Lang.get('hc_wins_game') + ', ' + Score;
    end;
    game.Save;
    game.Over;
  end
  else
  begin
    State['leader'] := Winner.Index;
    State['round'] := State['round'] + 1;
    game.ActivePlayer := Winner;
    State['said'] := Text;
    game.Save;
  end;
end;

procedure PileChanged(Sender: TObject);
begin
  if OwnMove then
    Exit;
  if IsManager and game.started and (Pile.count = 2) and QueueEmpty and (Pile.implodeIDS <> TakenTrick) then
    TakeTrick('')
  else
    AskIfMyTurn;
end;

// A click on one of the own cards plays it.
procedure PlayCard(Sender: TObject);
var
  C: TCard;
  Text: String;
  Moved: Boolean;
begin
  if (Pile.count >= 2) or not QueueEmpty then
  begin
    Speech.Text(Lang.get('hc_wait'));
    Exit;
  end;
  if not MyTurn then
  begin
    Speech.Text(Lang.get('hc_not_your_turn'));
    Exit;
  end;
  C := TCard(Sender);
  Text := game.MyPlayer.Nickname + ' ' + Lang.get('hc_plays') + ' ' + C.Caption;
  OwnMove := True;
  Moved := C.moveTo(Pile);
  OwnMove := False;
  if not Moved then
    Exit;
  // The manager's card that completes a trick takes it in the same save.
  if IsManager and (Pile.count = 2) then
    TakeTrick(Text)
  else
  begin
    game.ActivePlayer := game.NextPlayer(game.MyPlayer);
    State['said'] := Text;
    game.Save;
  end;
end;

procedure Prepare(Sender: TObject);
begin
  Deck := T.addDeck([9, 10, 11, 12, 13, 1], 1, 'deck');
  T.addAllPlayers;
  Mine := T.addMyCards;
  Pile := T.addGroup('table');
  Deck.onChanged := @DeckChanged;
  Pile.onChanged := @PileChanged;
  Mine.onClickCard := @PlayCard;
  Mine.onChanged := @MineChanged;
end;

// ---- Settings and state ------------------------------------------------------

procedure RegisterSettings(Sender: TObject);
begin
  TConfigSection(Sender).RegisterRemoteParam('rounds', cpInt, 3, True);
  TConfigSection(Sender).RegisterRemoteParam('shuffle_seed', cpInt, 0, True);
end;

procedure RegisterSeat(Sender: TObject);
var
  Points: TConfigParam;
begin
  Points := TConfigSection(Sender).RegisterRemoteParam('points', cpInt, 0);
  Points.onFormat := @FormatPoints;
  if TPlayer(Sender).Cards <> nil then
  begin
    TPlayer(Sender).Cards.addParam(Points);
    TPlayer(Sender).Cards.onFocusParam := @FocusRow;
  end;
end;

// What happened, then whether it is the own turn now: the player hears the
// move before being asked.
procedure SaidChanged(Sender: TObject; OldValue: Variant);
begin
  if VarToStr(State['said']) <> '' then
    Say(State['said']);
  AskIfMyTurn;
end;

procedure RegisterState(Sender: TObject);
var
  Said: TConfigParam;
begin
  State.RegisterRemoteParam('leader', cpInt, 1);
  State.RegisterRemoteParam('round', cpInt, 1);
  State.RegisterRemoteParam('winner', cpStr, '');
  Said := State.RegisterRemoteParam('said', cpStr, '');
  Said.onChanged := @SaidChanged;
end;

procedure CheckSettings(Sender: TObject; var canStart: Boolean);
begin
  canStart := (Rounds >= 1) and (Rounds <= 5);
  if not canStart then
    Say(Lang.get('hc_bad_settings'));
end;

// ---- The game ----------------------------------------------------------------

// Every client starts alike; the manager's start carries the shuffle. Nobody
// plays before the cards are dealt.
procedure GameStarts(Sender: TObject);
begin
  TurnAsked := '';
  SeatsAway := '';
  game.ActivePlayerIndex := 0;
  if IsManager and (Deck <> nil) then
  begin
    Deck.Shuffle;
    AwaitShuffle := True;
  end;
end;

// The cards arrive on the game page and take the focus there, now: the name of
// a group is said with interrupt, which later would cut the line of a move.
// The first player's turn, which came before them, begins with them.
procedure MineChanged(Sender: TObject);
begin
  if Mine.count = Rounds then
  begin
    self.GoToGame;
    if not Mine.isFocused then
      Mine.setFocus;
    AskIfMyTurn;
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
  Say(TPlayer(Sender).Nickname + ' ' + Lang.get('hc_player_gone'));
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
    Say(TPlayer(Sender).Nickname + ' ' + Lang.get('hc_player_back'));
end;

// A game given up is won by the one who stayed; the service ends it.
procedure GameOver(Sender: TObject);
var
  I: Integer;
  GaveUp: Boolean;
  Winner: TPlayer;
begin
  GaveUp := False;
  Winner := nil;
  for I := 1 to game.CountPlayers do
    if game.Players[I]['giveup'] then
      GaveUp := True
    else if Winner = nil then
      Winner := game.Players[I];
  if GaveUp and (Winner <> nil) then
    Say(Winner.Nickname + ' ' + Lang.get('hc_wins_game'));
end;

begin
  game.onRegisterConfigParams := @RegisterSettings;
  game.onRegisterPlayerParams := @RegisterSeat;
  game.onRegisterOtherParams := @RegisterState;
  game.onCheckConfig := @CheckSettings;
  game.onStart := @GameStarts;
  game.onPlayerDisconnect := @PlayerGone;
  game.onPlayerConnect := @PlayerBack;
  game.onOver := @GameOver;
  self.Title := Lang.get('highcard_title');
  T := TCardTable.Create(self, 'default');
  T.OnPrepare := @Prepare;
  game.cardTable := T;
  self.Init;
end.
