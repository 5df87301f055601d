// Tells the user that a new version must be installed and runs the client
// update. With "don't show" remembered, the update starts at once, but only
// once in a run: when it cannot be installed, the form is rebuilt with a start
// parameter and waits for the user instead of trying again and again.
var
  Sec: TConfigSection;
  InfoLabel: TLabel;
  DontShowBox: TCheckBox;
  UpdateButton: TButton;

procedure RunUpdate(ByUser: Boolean);
begin
  if self.UpdateClient then
  begin
    if ByUser then
    begin
      Sec['updater_dont_show_checked'] := DontShowBox.Checked;
      DontShowBox.Enabled := False;
    end;
    // The installer runs: the next start signs in once by itself.
    Sec['after_restart'] := True;
    Sec['userpw'] := self.HashPassword;
    Config.Save;
  end
  else
    self.Restart(['manual']);
end;

procedure UpdateClicked(Sender: TObject);
begin
  RunUpdate(True);
end;

// With "don't show" remembered the update starts once the form is up: a
// restart (nothing to install) is only possible after the main block ran.
procedure Initialized(Sender: TObject);
begin
  if Sec['updater_dont_show_checked'] and (self.CountParams = 0) then
    RunUpdate(False)
  else if UpdateButton <> nil then
  begin
    UpdateButton.SetFocus;
    Speech.Text(InfoLabel.Caption);
  end;
end;

var
  Panel: TPanel;
begin
  UpdateButton := nil;
  self.OnInitialized := @Initialized;
  Sec := Config['init'];
  Sec.RegisterLocalParam('userpw', cpStr, '');
  Sec.RegisterLocalParam('after_restart', cpBool, False);
  Sec.RegisterLocalParam('updater_dont_show_checked', cpBool, False);
  Config.Load;
  Audio[SND_UPDATER].Play;

  Panel := TPanel.Create(self, lpMatchParent, lpWrapContent, [rpCenterVertical]);
  InfoLabel := TLabel.Create(Panel, '_app_update_exists', lpMatchParent, lpWrapContent,
    [rpTop, rpCenterHorizontal]);
  InfoLabel.WordWrap := True;
  InfoLabel.Alignment := taCenter;
  InfoLabel.OnClick := @UpdateClicked;
  DontShowBox := TCheckBox.Create(Panel, '_app_dont_show', Sec['updater_dont_show_checked'],
    lpWrapContent, lpWrapContent, [rpCenterHorizontal], [raBelow], InfoLabel);
  UpdateButton := TButton.Create(Panel, '_app_update', lpWrapContent, lpWrapContent,
    [rpCenterHorizontal], [raBelow], DontShowBox, True, True, 'UpdateClicked');
  self.Init;
end.
