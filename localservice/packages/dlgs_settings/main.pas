// The settings dialog of the local service's interface: one check box per
// setting of the section "demo", saved on "Save".
var
  Sec: TConfigSection;
  SpeakBox, GreetBox: TCheckBox;
  SaveButton, CancelButton: TButton;

procedure SaveClicked(Sender: TObject);
begin
  Sec['speak_notifications'] := SpeakBox.Checked;
  Sec['greet_friends'] := GreetBox.Checked;
  Config.Save;
  Speech.Text(Lang.get('demo_settings_saved'));
  self.Close(True);
end;

procedure CancelClicked(Sender: TObject);
begin
  self.Close(False);
end;

procedure Initialized(Sender: TObject);
begin
  SpeakBox.SetFocus;
end;

begin
  Sec := Config['demo'];
  Sec.RegisterLocalParam('speak_notifications', cpBool, True);
  Sec.RegisterLocalParam('greet_friends', cpBool, True);
  Config.Load;
  self.OnInitialized := @Initialized;
  self.Title := Lang.get('demo_settings_title');
  SpeakBox := TCheckBox.Create(self, 'speak_notifications', Sec['speak_notifications'],
    lpMatchParent, lpWrapContent, [rpTop]);
  GreetBox := TCheckBox.Create(self, 'greet_friends', Sec['greet_friends'],
    lpMatchParent, lpWrapContent, nil, [raBelow], SpeakBox);
  SaveButton := TButton.Create(self, 'demo_settings_save', lpWrapContent, lpWrapContent,
    [rpLeft], [raBelow], GreetBox, True, True, 'SaveClicked');
  SaveButton.Default := True;
  CancelButton := TButton.Create(self, 'demo_settings_cancel', lpWrapContent, lpWrapContent,
    nil, [raToRightOf, raAlignTop], SaveButton, True, True, 'CancelClicked');
  CancelButton.Cancel := True;
  self.Init;
end.
