// The sign-in interface. On the very first start it shows the settings form
// (language, transliteration, mode for blind users, speech, audio output);
// otherwise the sign-in form, which signs in by itself when a password is
// remembered. It runs inside the main interface until the service's own main
// interface replaces it after a successful sign-in.
var
  Sec: TConfigSection;
  AutoSignIn, SettingsShown: Boolean;
  // The sign-in form.
  WaitPanel, FormPanel: TPanel;
  NameEdit, PassEdit: TEdit;
  SignInButton, ReminderButton, RegisterButton: TButton;
  RememberBox: TCheckBox;
  // The settings form.
  LangCombo, SpeechCombo, DeviceCombo: TComboBox;
  TranslitBox, SpecModeBox, DontShowBox: TCheckBox;
  SpeechTestButton: TButton;
  VolumeBar: TTrackBar;

// The first start parameter as a number; -1 when there is none.
function StartParam: Integer;
begin
  Result := -1;
  if self.CountParams > 0 then
    Result := StrToIntDef(Trim(VarToStr(self.Params[0])), -1);
end;

procedure RegisterSettings;
begin
  Sec := Config['init'];
  Sec.RegisterLocalParam('username', cpStr, '');
  Sec.RegisterLocalParam('userpw', cpStr, '');
  Sec.RegisterLocalParam('remember_password', cpBool, True);
  Sec.RegisterLocalParam('after_restart', cpBool, False);
  Sec.RegisterLocalParam('translit_cyrillic', cpBool, True);
  Sec.RegisterLocalParam('spec_mode', cpBool, True);
  Config.Load;
end;

// Appends ":" to a label's caption.
function FieldLabel(Owner: TControl; Key: string; Anchor: TControl): TLabel;
begin
  if Anchor = nil then
    Result := TLabel.Create(Owner, Key, lpWrapContent, lpWrapContent, [rpTop, rpLeft])
  else
    Result := TLabel.Create(Owner, Key, lpWrapContent, lpWrapContent, [rpLeft], [raBelow], Anchor);
  Result.Caption := Result.Caption + ':';
end;

// ---- Sign-in form --------------------------------------------------------

procedure ShowWaiting(Waiting: Boolean);
begin
  WaitPanel.Visible := Waiting;
  FormPanel.Visible := not Waiting;
end;

procedure SignInClicked(Sender: TObject);
begin
  Sec['username'] := NameEdit.Text;
  Sec['remember_password'] := RememberBox.Checked;
  // An empty password is remembered as nothing, not as an enciphered empty text.
  if RememberBox.Checked and (PassEdit.Text <> '') then
    Sec['userpw'] := self.ENCryptPassword(PassEdit.Text)
  else
    Sec['userpw'] := '';
  Config.Save;
  ShowWaiting(True);
  self.Login(NameEdit.Text, PassEdit.Text);
end;

procedure StartOther(Name: string);
begin
  NameEdit.ReadOnly := True;
  PassEdit.ReadOnly := True;
  self.Start(Name);
end;

procedure ReminderClicked(Sender: TObject);
begin
  StartOther('reminding');
end;

procedure RegisterClicked(Sender: TObject);
begin
  StartOther('register');
end;

// The sign-in failed or the connection reported an error: the form comes
// back with an empty password. The remembered password is forgotten on disk
// at once, so a wrong one is not tried again by itself at the next start.
procedure SignInFailed(Sender: TObject);
begin
  // Emptied while the form is hidden: a screen reader hears the field when
  // it takes the focus, not a change of its text.
  PassEdit.Text := '';
  ShowWaiting(False);
  Sec['userpw'] := '';
  Config.Save;
  PassEdit.SetFocus;
end;

procedure EnableChanged(Sender: TObject; Enable: Boolean);
begin
  NameEdit.ReadOnly := not Enable;
  PassEdit.ReadOnly := not Enable;
  SignInButton.Enabled := Enable;
  ReminderButton.Enabled := Enable;
  RegisterButton.Enabled := Enable;
  RememberBox.Enabled := Enable;
end;

procedure BuildSignInForm;
var
  Param: Integer;
  WaitLabel, NameLabel, PassLabel: TLabel;
begin
  Param := StartParam;
  WaitPanel := TPanel.Create(self, lpWrapContent, lpWrapContent, [rpCenterInParent], nil, nil, False);
  WaitLabel := TLabel.Create(WaitPanel, '_app_please_wait', lpWrapContent, lpWrapContent, [rpTop, rpLeft]);
  // As wide as its widest row (the three buttons); the edits take that width.
  FormPanel := TPanel.Create(self, lpWrapContent, lpWrapContent, [rpCenterInParent]);

  // Each edit has a visible label above it that also names it (the same text
  // as its hint, so a screen reader hears one name).
  NameLabel := TLabel.Create(FormPanel, '_app_username', lpWrapContent, lpWrapContent, [rpTop, rpLeft]);
  NameEdit := TEdit.Create(FormPanel, 'username', lpMatchParent, lp24px, nil, [raBelow], NameLabel);
  NameEdit.Hint := Lang.get('_app_username');
  NameEdit.Text := Sec['username'];
  NameLabel.FocusControl := NameEdit;
  PassLabel := TLabel.Create(FormPanel, '_app_password', lpWrapContent, lpWrapContent, [rpLeft], [raBelow], NameEdit);
  PassEdit := TEdit.Create(FormPanel, 'password', lpMatchParent, lp24px, nil, [raBelow], PassLabel);
  PassEdit.Hint := Lang.get('_app_password');
  PassLabel.FocusControl := PassEdit;
  PassEdit.Password := True;
  // An edit starts with its caption as its text.
  PassEdit.Text := '';

  SignInButton := TButton.Create(FormPanel, '_app_authorize', lpWrapContent, lpWrapContent,
    [rpLeft], [raBelow], PassEdit, True, True, 'SignInClicked');
  SignInButton.Default := True;
  ReminderButton := TButton.Create(FormPanel, '_app_reminding', lpWrapContent, lpWrapContent,
    nil, [raToRightOf, raAlignTop], SignInButton, True, Param <> 2, 'ReminderClicked');
  RegisterButton := TButton.Create(FormPanel, '_app_register', lpWrapContent, lpWrapContent,
    nil, [raToRightOf, raAlignTop], ReminderButton, True, Param <> 1, 'RegisterClicked');
  RememberBox := TCheckBox.Create(FormPanel, '_app_remember_password', Sec['remember_password'],
    lpWrapContent, lpWrapContent, [rpCenterHorizontal], [raBelow], SignInButton);

  self.OnFailure := @SignInFailed;
  self.OnEnableChanged := @EnableChanged;

  AutoSignIn := (self.CountParams = 0)
    and (((Sec['init'] >= 1) and RememberBox.Checked) or Sec['after_restart'])
    and (Sec['userpw'] <> '') and (NameEdit.Text <> '');
  if AutoSignIn then
  begin
    ShowWaiting(True);
    self.Login(NameEdit.Text, self.DECryptPassword(Sec['userpw']));
  end
  else
  begin
    // A remembered password the form does not sign in with by itself (after
    // a sign-out or a cancel) is in its field, hidden: Enter signs in with it,
    // and an empty field never stands in for it.
    if Sec['userpw'] <> '' then
      PassEdit.Text := self.DECryptPassword(Sec['userpw']);
    if (self.CountParams = 0) or (Param = 0) then
      Audio[SND_AUTHORIZE].Play;
  end;
  self.Init;

  if Sec['after_restart'] then
  begin
    Sec['after_restart'] := False;
    if not Sec['remember_password'] then
      Sec['userpw'] := '';
    Config.Save;
  end;
  // Settings confirmed for this start only show again at the next start.
  if Sec['init'] < 2 then
  begin
    Sec['init'] := 0;
    Config.Save;
  end;
end;

// ---- Settings form -------------------------------------------------------

procedure LanguageSelected(Sender: TObject);
begin
  if (LangCombo.ItemIndex >= 0) and (LangCombo.ItemIndex <> Sec['language']) then
  begin
    Sec['language'] := LangCombo.ItemIndex;
    self.Restart;
  end;
end;

procedure SpecModeClicked(Sender: TObject);
begin
  Sec['spec_mode'] := SpecModeBox.Checked;
  SpeechCombo.Enabled := SpecModeBox.Checked;
  SpeechTestButton.Enabled := SpecModeBox.Checked;
end;

procedure SpeechModeSelected(Sender: TObject);
begin
  if SpeechCombo.ItemIndex >= 0 then
  begin
    Sec['speech_mode'] := SpeechCombo.ItemIndex;
    SpeechTestButton.Enabled := SpeechCombo.ItemIndex > 0;
  end;
end;

procedure SpeechTestClicked(Sender: TObject);
begin
  Speech.Text(Lang.get('_app_language_test_welcome'));
end;

procedure DeviceSelected(Sender: TObject);
begin
  if DeviceCombo.ItemIndex >= 0 then
    Sec['audiodevice_out'] := DeviceCombo.ItemIndex;
end;

procedure SoundTestClicked(Sender: TObject);
begin
  Audio[SND_REQUEST].Play;
end;

procedure VolumeChanged(Sender: TObject);
begin
  if self.Initialized then
  begin
    Sec['audiodevice_out_volume'] := VolumeBar.Value / 100;
    Audio[SND_REQUEST].Play;
  end;
end;

procedure ContinueClicked(Sender: TObject);
begin
  if DontShowBox.Checked then
    Sec['init'] := 2
  else
    Sec['init'] := 1;
  Sec['translit_cyrillic'] := TranslitBox.Checked;
  if not Sec['spec_mode'] then
    Sec['speech_mode'] := 0;
  Config.Save;
  self.Restart;
end;

// A device or mode name in the user's language: its "_app_" text when the
// language has one, else the name's own text (device names come back as they are).
function ItemText(Item: string): string;
begin
  Result := Lang.get('_app_' + Item);
  if Result = '_app_' + Item then
    Result := Lang.get(Item);
end;

procedure FillCombo(Combo: TComboBox; Key: string; Translate: Boolean);
var
  Items: TStrings;
  I: Integer;
begin
  Items := Sec.Enums[Key];
  for I := 0 to Items.Count - 1 do
    if Translate then
      Combo.Add(ItemText(Items.Strings[I]))
    else
      Combo.Add(Items.Strings[I]);
  Combo.ItemIndex := Sec[Key];
end;

procedure BuildSettingsForm;
var
  Panel: TPanel;
  LangLabel, SpeechLabel, DeviceLabel, VolumeLabel: TLabel;
  SoundTestButton, ContinueButton: TButton;
begin
  SettingsShown := True;
  Panel := TPanel.Create(self, lpMatchParent, lpWrapContent, [rpCenterInParent]);

  LangLabel := FieldLabel(Panel, '_app_language', nil);
  LangCombo := TComboBox.Create(Panel, '_combobox_languages', lpWrapContent, lpWrapContent,
    nil, [raToRightOf, raAlignTop], LangLabel, True, True, 'LanguageSelected');
  FillCombo(LangCombo, 'language', False);
  LangLabel.FocusControl := LangCombo;
  // Transliteration only matters where Cyrillic names are not read as they are.
  TranslitBox := TCheckBox.Create(Panel, '_app_translit_cyrillic', Sec['translit_cyrillic'],
    lpWrapContent, lpWrapContent, nil, [raToRightOf, raAlignTop], LangCombo, True, Lang.ID <> 'ru');

  SpecModeBox := TCheckBox.Create(Panel, '_app_use_specmode', Sec['spec_mode'],
    lpWrapContent, lpWrapContent, [rpCenterHorizontal], [raBelow], LangCombo, True, True, 'SpecModeClicked');
  SpeechLabel := FieldLabel(Panel, '_app_speech_mode', SpecModeBox);
  SpeechCombo := TComboBox.Create(Panel, '_combobox_speech_modes', lpWrapContent, lpWrapContent,
    nil, [raToRightOf, raAlignTop], SpeechLabel, True, Sec['spec_mode'], 'SpeechModeSelected');
  FillCombo(SpeechCombo, 'speech_mode', True);
  SpeechLabel.FocusControl := SpeechCombo;
  SpeechTestButton := TButton.Create(Panel, '_app_test', lpWrapContent, lpWrapContent,
    nil, [raToRightOf, raAlignTop], SpeechCombo, True, Sec['spec_mode'], 'SpeechTestClicked');

  DeviceLabel := FieldLabel(Panel, '_app_audiodevice_out', SpeechTestButton);
  DeviceCombo := TComboBox.Create(Panel, '_combobox_audiodevice_out', lpWrapContent, lpWrapContent,
    nil, [raToRightOf, raAlignTop], DeviceLabel, True, True, 'DeviceSelected');
  FillCombo(DeviceCombo, 'audiodevice_out', True);
  DeviceLabel.FocusControl := DeviceCombo;
  SoundTestButton := TButton.Create(Panel, '_app_test1', lpWrapContent, lpWrapContent,
    nil, [raToRightOf, raAlignTop], DeviceCombo, True, True, 'SoundTestClicked');
  SoundTestButton.Caption := Lang.get('_app_test');

  // The slider is named by its label for screen readers.
  VolumeLabel := FieldLabel(Panel, '_app_audiodevice_out_volume', SoundTestButton);
  VolumeBar := TTrackBar.Create(Panel, '_seeckbar_audio_volume', lpMatchParent, lp24px,
    [rpLeft], [raBelow], VolumeLabel, True, True, 'VolumeChanged');
  VolumeLabel.FocusControl := VolumeBar;
  VolumeBar.Value := Trunc(Sec['audiodevice_out_volume'] * 100);

  DontShowBox := TCheckBox.Create(Panel, '_app_dont_show', False, lpWrapContent, lpWrapContent,
    [rpLeft], [raBelow], VolumeBar);
  ContinueButton := TButton.Create(Panel, '_app_continue', lpWrapContent, lpWrapContent,
    [rpRight], [raBelow], VolumeBar, True, True, 'ContinueClicked');
  ContinueButton.Default := True;
  self.Init;
end;

// ---- Initial focus -------------------------------------------------------

procedure Initialized(Sender: TObject);
begin
  if AutoSignIn then
    Exit;
  if SettingsShown then
    LangCombo.SetFocus
  else if FormPanel.Visible then
  begin
    if NameEdit.Text = '' then
      NameEdit.SetFocus
    else if not PassEdit.ReadOnly then
      PassEdit.SetFocus
    else if not NameEdit.ReadOnly then
      NameEdit.SetFocus;
  end;
end;

begin
  // A restart runs this block again over the globals of the last run.
  SettingsShown := False;
  AutoSignIn := False;
  self.OnInitialized := @Initialized;
  RegisterSettings;
  if (Sec['init'] = 0) and (self.CountParams = 0) and not Sec['after_restart'] then
    BuildSettingsForm
  else
    BuildSignInForm;
end.
