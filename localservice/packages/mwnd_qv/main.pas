// The main interface of the local service. It greets the user, shows the
// runits and the unread notifications, opens the demo dialog and the settings
// dialog, and fills the main menu and the friends menu. The service's pushes
// reach it as the events OnNotification and OnRunits; friends coming and going,
// and the runits change, are announced by the host itself.
var
  Sec: TConfigSection;
  WelcomeLabel, RunitsLabel, NotifyLabel: TLabel;
  DialogButton, SettingsButton, NotifyButton, SignOutButton: TButton;
  // Notifications fetched from the service and not yet read by the user.
  Unread: array of String;

procedure RegisterSettings;
begin
  // The same settings as the settings dialog's; registering twice keeps one.
  Sec := Config['demo'];
  Sec.RegisterLocalParam('speak_notifications', cpBool, True);
  Sec.RegisterLocalParam('greet_friends', cpBool, True);
  Config.Load;
end;

function UnreadCount: Integer;
begin
  Result := StrToIntDef(VarToStr(Config['init']['count_unread_notifications']), 0);
end;

procedure ShowRunits;
begin
  RunitsLabel.Caption := Lang.get('demo_runits') + ': ' + IntToStr(self.Me.Runits);
end;

procedure ShowUnread;
begin
  if Length(Unread) > 0 then
    NotifyLabel.Caption := Lang.get('demo_notifications_unread') + ': ' + IntToStr(Length(Unread))
  else
    NotifyLabel.Caption := Lang.get('demo_notifications_none');
end;

// ---- Dialogs ---------------------------------------------------------------

procedure OpenDialog(Sender: TObject);
begin
  self.Start('dlgs/demo');
end;

procedure OpenSettings(Sender: TObject);
begin
  self.Start('dlgs/settings');
end;

procedure OpenThreeInARow(Sender: TObject);
begin
  self.Start('dlgs/rows');
end;

procedure SignOut(Sender: TObject);
begin
  self.Logout;
end;

// ---- Notifications ---------------------------------------------------------

procedure NotificationClicked(Sender: TObject);
begin
  self.Start('dlgs/demo', ['notification', TNotification(Sender).Message]);
end;

procedure SayNotification(Text: String);
begin
  Speech.Text(Lang.get('demo_notification_title') + ': ' + Text);
end;

// The service's answer to "notifications": the texts it had not handed out,
// newest first. They stay unread here until the user reads them.
procedure NotificationsReply(rs: TReqStatus; id, reply: String);
var
  Items: array of String;
  I, N: Integer;
begin
  if rs <> rsReply then
    Exit;
  if Trim(reply) <> 'none' then
  begin
    Items := Explode(#13#10, reply);
    for I := 0 to Length(Items) - 1 do
      if Trim(Items[I]) <> '' then
      begin
        N := Length(Unread);
        SetLength(Unread, N + 1);
        Unread[N] := Trim(Items[I]);
        Notifications['service'].Show('NotificationClicked', Unread[N], Lang.get('demo_notification_title'));
        if Sec['speak_notifications'] then
          SayNotification(Unread[N]);
      end;
  end;
  ShowUnread;
end;

procedure FetchNotifications;
begin
  self.SendRequest('notifications', 'NotificationsReply');
end;

// The read command: the count, then every unread text; or that there is none.
procedure ReadNotifications(Sender: TObject);
var
  I: Integer;
begin
  if Length(Unread) = 0 then
  begin
    Speech.Text(Lang.get('demo_notifications_none'));
    Exit;
  end;
  Speech.Text(NotifyLabel.Caption);
  for I := 0 to Length(Unread) - 1 do
    SayNotification(Unread[I]);
  SetLength(Unread, 0);
  // Read: the count goes back to 0, which fires OnNotification again.
  Config['init']['count_unread_notifications'] := 0;
  ShowUnread;
end;

// The service's count of new notifications changed (a push, or the sign-in
// reply): a new count above 0 means texts to fetch.
procedure NotificationArrived(Sender: TObject);
begin
  if UnreadCount > 0 then
  begin
    Audio[SND_NOTIFICATION].Play;
    FetchNotifications;
  end;
end;

// The host says the change and plays its sound; the label follows.
procedure RunitsChanged(Sender: TObject);
begin
  ShowRunits;
end;

// ---- Game tables -----------------------------------------------------------

procedure NewStonesTable(Sender: TObject);
begin
  self.Start('tgam/stones', ['new']);
end;

procedure NewFoursTable(Sender: TObject);
begin
  self.Start('tgam/fours', ['new']);
end;

procedure NewHighCardTable(Sender: TObject);
begin
  self.Start('tgam/highcard', ['new']);
end;

// The service's open tables, one a line: number|game|title|manager|mode|users.
// The newest one is joined.
procedure TablesReply(rs: TReqStatus; id, reply: String);
var
  Items, Fields: array of String;
begin
  if rs <> rsReply then
    Exit;
  if Trim(reply) = 'none' then
  begin
    Speech.Text(Lang.get('demo_no_tables'));
    Exit;
  end;
  Items := Explode(#13#10, Trim(reply));
  Fields := Explode('|', Items[Length(Items) - 1]);
  if Length(Fields) >= 2 then
    self.Start('tgam/' + Fields[1], ['join', Fields[0]]);
end;

procedure JoinTable(Sender: TObject);
begin
  self.SendRequest('tables', 'TablesReply');
end;

// ---- Menus -----------------------------------------------------------------

procedure MainMenu(Sender: TObject);
var
  Menu: TMenu;
  Service: TMenuItem;
begin
  Menu := TMenu(Sender);
  Service := Menu.AddSubmenu(nil, 'demo_menu_service');
  Menu.AddItem(Service, 'demo_open_dialog', 'Ctrl+D', 'OpenDialog');
  Menu.AddItem(Service, 'demo_read_notifications', 'Ctrl+N', 'ReadNotifications');
  Menu.AddItem(Service, 'demo_open_settings', 'Ctrl+P', 'OpenSettings');
  Menu.AddItem(Service, 'demo_new_table', 'Ctrl+T', 'NewStonesTable');
  Menu.AddItem(Service, 'demo_new_fours_table', 'Ctrl+F', 'NewFoursTable');
  Menu.AddItem(Service, 'demo_new_card_table', 'Ctrl+H', 'NewHighCardTable');
  Menu.AddItem(Service, 'demo_three_in_a_row', 'Ctrl+R', 'OpenThreeInARow');
  Menu.AddItem(Service, 'demo_join_table', 'Ctrl+J', 'JoinTable');
  Menu.AddItem(Service, 'demo_sign_out', '', 'SignOut');
end;

procedure GreetFriend(Sender: TObject);
var
  Friend: TRoster;
begin
  Friend := self.friendSelected;
  if Friend <> nil then
    Speech.Text(Lang.get('demo_hello') + ', ' + Friend.Name);
end;

procedure OpenFriendCard(Sender: TObject);
var
  Friend: TRoster;
begin
  Friend := self.friendSelected;
  if Friend <> nil then
    self.Start('dlgs/demo', ['friend', Friend.JID]);
end;

procedure FriendsMenu(Sender: TObject);
var
  Menu: TMenu;
begin
  Menu := TMenu(Sender);
  if self.friendSelected = nil then
    Exit;
  Menu.AddItem(nil, 'demo_friend_greet', '', 'GreetFriend');
  Menu.AddItem(nil, 'demo_friend_card', '', 'OpenFriendCard');
end;

procedure FriendClicked(Sender: TObject);
begin
  if Sec['greet_friends'] then
    GreetFriend(Sender);
end;

// ---- The panel -------------------------------------------------------------

procedure Initialized(Sender: TObject);
begin
  DialogButton.SetFocus;
end;

procedure BuildPanel;
var
  Panel: TPanel;
begin
  Panel := TPanel.Create(self, lpHalfOfParent, lpWrapContent, [rpCenterInParent]);
  WelcomeLabel := TLabel.Create(Panel, 'demo_welcome', lpMatchParent, lpWrapContent, [rpTop]);
  WelcomeLabel.Caption := Lang.get('demo_welcome') + ', ' + self.Me.NickName;
  RunitsLabel := TLabel.Create(Panel, 'demo_runits', lpMatchParent, lpWrapContent, nil, [raBelow], WelcomeLabel);
  NotifyLabel := TLabel.Create(Panel, 'demo_notifications_none', lpMatchParent, lpWrapContent, nil, [raBelow], RunitsLabel);
  DialogButton := TButton.Create(Panel, 'demo_open_dialog', lpMatchParent, lpWrapContent,
    nil, [raBelow], NotifyLabel, True, True, 'OpenDialog');
  DialogButton.Default := True;
  NotifyButton := TButton.Create(Panel, 'demo_read_notifications', lpMatchParent, lpWrapContent,
    nil, [raBelow], DialogButton, True, True, 'ReadNotifications');
  SettingsButton := TButton.Create(Panel, 'demo_open_settings', lpMatchParent, lpWrapContent,
    nil, [raBelow], NotifyButton, True, True, 'OpenSettings');
  SignOutButton := TButton.Create(Panel, 'demo_sign_out', lpMatchParent, lpWrapContent,
    nil, [raBelow], SettingsButton, True, True, 'SignOut');
  ShowRunits;
  ShowUnread;
end;

begin
  RegisterSettings;
  self.OnInitialized := @Initialized;
  self.OnMainMenu := @MainMenu;
  self.OnFriendsMenu := @FriendsMenu;
  self.OnFriendClick := @FriendClicked;
  self.OnNotification := @NotificationArrived;
  self.OnRunits := @RunitsChanged;
  BuildPanel;
  self.Title := Lang.get('demo_title');
  self.Init;
  Speech.Text(WelcomeLabel.Caption);
  // Notifications that came while the user was away.
  if UnreadCount > 0 then
    FetchNotifications;
end.
