// The demo dialog: a text that depends on how it was opened (plain, for a
// friend, for a notification), an edit, a button that speaks what was typed
// and a button that closes the window.
var
  TextLabel: TLabel;
  MessageEdit: TEdit;
  SayButton, CloseButton: TButton;

function Param(Index: Integer): String;
begin
  Result := '';
  if self.CountParams > Index then
    Result := VarToStr(self.Params[Index]);
end;

function OpeningText: String;
begin
  if Param(0) = 'friend' then
    Result := Lang.get('demo_dialog_friend') + ': ' + Param(1)
  else if Param(0) = 'notification' then
    Result := Lang.get('demo_dialog_notification') + ': ' + Param(1)
  else
    Result := Lang.get('demo_dialog_text');
end;

procedure SayClicked(Sender: TObject);
begin
  Speech.Text(Lang.get('demo_dialog_said') + ': ' + MessageEdit.Text);
  self.StatusBar := MessageEdit.Text;
end;

procedure CloseClicked(Sender: TObject);
begin
  self.Close(True);
end;

procedure Initialized(Sender: TObject);
begin
  MessageEdit.SetFocus;
end;

begin
  self.OnInitialized := @Initialized;
  self.Title := Lang.get('demo_dialog_title');
  TextLabel := TLabel.Create(self, 'demo_dialog_text', lpMatchParent, lpWrapContent, [rpTop]);
  TextLabel.Caption := OpeningText;
  MessageEdit := TEdit.Create(self, 'demo_dialog_message', lpMatchParent, lp24px, nil, [raBelow], TextLabel);
  MessageEdit.Hint := Lang.get('demo_dialog_message');
  // An edit starts with its caption as its text; the user starts with nothing.
  MessageEdit.Text := '';
  SayButton := TButton.Create(self, 'demo_dialog_say', lpWrapContent, lpWrapContent,
    [rpLeft], [raBelow], MessageEdit, True, True, 'SayClicked');
  SayButton.Default := True;
  CloseButton := TButton.Create(self, 'demo_dialog_close', lpWrapContent, lpWrapContent,
    nil, [raToRightOf, raAlignTop], SayButton, True, True, 'CloseClicked');
  CloseButton.Cancel := True;
  self.StatusBar := self.Reply;
  self.Init;
end.
