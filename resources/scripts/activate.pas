// Activates a new account: the user gives a mobile phone number, receives a
// code by SMS and types it in. After too many failed replies closing the
// error message signs the user out.
var
  Phone: string;    // the phone number already accepted; empty in the first step
  Replies: Byte;    // replies received since the last success
  InfoLabel: TLabel;
  PhoneEdit: TEdit;
  ContinueButton: TButton;

procedure EnableChanged(Sender: TObject; Enable: Boolean);
begin
  PhoneEdit.ReadOnly := not Enable;
  ContinueButton.Enabled := Enable;
end;

procedure Initialized(Sender: TObject);
begin
  Audio[SND_INFORMATION].Play;
  Speech.Text(Lang.get('_app_account_activate_info'));
  PhoneEdit.SetFocus;
end;

procedure ErrorClosed(Sender: TObject; Button: Byte);
begin
  if Replies <= 10 then
  begin
    EnableChanged(nil, True);
    PhoneEdit.SetFocus;
  end
  else
    self.Logout;
end;

procedure ShowError(Text: string);
begin
  ShowMessage(Text, [Lang.get('_app_close')], 'ErrorClosed', mtError);
end;

procedure Replied(Status: TReqStatus; Id, Reply: string);
begin
  if Status <> rsReply then
    Exit;
  Replies := Replies + 1;
  if Reply = 'success' then
  begin
    Replies := 0;
    if Phone = '' then
    begin
      InfoLabel.Caption := Lang.get('_app_confirmation_code_info');
      Phone := PhoneEdit.Text;
      PhoneEdit.Text := '';
      PhoneEdit.Hint := Lang.get('_app_confirmation_code');
      EnableChanged(nil, True);
      PhoneEdit.SetFocus;
      Speech.Text(InfoLabel.Caption);
    end
    else
      self.Authorize;
  end
  else if Reply = 'Phone number incorrect' then
    ShowError(Lang.get('_app_error_incorrect_phone_number'))
  else if Reply = 'Error message send' then
    ShowError(Lang.get('_app_error_send_sms'))
  else if Reply = 'Phone number already exists' then
    ShowError(Lang.get('_app_error_phone_number_already_exists'))
  else if Reply = 'Invalid code' then
    ShowError(Lang.get('_app_error_confirmation_code_incorrect'))
  else
    ShowError(Reply);
end;

procedure ContinueClicked(Sender: TObject);
begin
  if Trim(PhoneEdit.Text) = '' then
  begin
    ShowError(Replace('%s', PhoneEdit.Hint, Lang.get('_app_error_please_fill_field')));
    Exit;
  end;
  Audio[SND_REQUEST].Play;
  EnableChanged(nil, False);
  self.SendRequest('phone', 'Replied', [Trim(PhoneEdit.Text), Phone]);
end;

var
  Panel: TPanel;
begin
  self.OnInitialized := @Initialized;
  self.OnEnableChanged := @EnableChanged;
  Panel := TPanel.Create(self, lpHalfOfParent, lpWrapContent, [rpCenterInParent]);
  InfoLabel := TLabel.Create(Panel, '_app_account_activate_info', lpMatchParent, lpWrapContent,
    [rpTop, rpCenterHorizontal]);
  InfoLabel.WordWrap := True;
  PhoneEdit := TEdit.Create(Panel, 'phone', lpMatchParent, lp24px, [rpCenterHorizontal], [raBelow], InfoLabel);
  PhoneEdit.Text := '+';
  PhoneEdit.Hint := Lang.get('_app_phone_number');
  PhoneEdit.maxLength := 32;
  ContinueButton := TButton.Create(Panel, '_app_continue', lpWrapContent, lpWrapContent,
    [rpCenterHorizontal, rpBottom], [raBelow], PhoneEdit, True, True, 'ContinueClicked');
  ContinueButton.Default := True;
  self.Init;
end.
