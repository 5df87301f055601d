// Opens the service's password-reset page in the browser and goes straight back
// to the sign-in form, which then knows where the user came from.
procedure Initialized(Sender: TObject);
begin
  Audio[SND_REQUEST].Play;
  self.OpenUrl(_http + _host + '/forgot-password?resetauth');
  self.Start('init', [2]);
end;

begin
  Config.Load;
  self.OnInitialized := @Initialized;
end.
