// A downloaded-style interface script on the real objects: a form with every
// kind of control, a request to the fake service and its reply, a sound, a
// spoken text, a setting, a notification and a message box; then the table
// of calls that must be refused, each with the outcome a user gets.
#include "core/resources.h"
#include "script_world.h"
#include "scripthost/api/engine_program.h"
#include "scripthost/api/script_services.h"
#include "scripthost/controls/crosscontrols_basic.h"
#include "scripthost/controls/crosscontrols_text.h"
#include "scripthost/interfaces/dialog_interf.h"
#include "scripthost/interfaces/dialog_window.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include <sstream>

namespace qv {
namespace {

using S = InterfaceState;

using ScriptInterface = test::ScriptWorld;

// Runs three scripts on a ScriptWorld main interface, one built-in resource and one dialog.
// FormScript builds one control of each kind, plays a sound, speaks, writes a setting, shows a
// notification and a message box, sends a request and opens a URL. The first test then clicks,
// answers the request and the box, fires an event, and reads every effect back in order. The
// built-in source is compiled with compiledBuiltIn, registered as a QVS resource and run offline.
// BadCallsScript's procedures are checked one by one against a table of error reports and wire
// traffic.
constexpr const char* FormScript = R"(var ed: TEdit; lv: TListView; combo: TComboBox;
procedure Answer(rs: TReqStatus; id, reply: String);
begin
  if rs = rsReply then Speech.Text('reply ' + reply);
end;
procedure Clicked(Sender: TObject); begin Speech.Text('clicked ' + ed.Text); end;
procedure Chosen(Sender: TObject; Button: Byte); begin Speech.INum(Button); end;
procedure Notified(Sender: TObject); begin Speech.Text('notified'); end;
begin
  self.OnNotification := @Notified;
  TLabel.Create(self, 'name_label');
  ed := TEdit.Create(self, 'name');
  ed.Text := 'anna';
  TCheckBox.Create(self, 'remember', True);
  TMemo.Create(self, 'about');
  combo := TComboBox.Create(self, 'city');
  combo.Add('Oslo');
  lv := TListView.Create(self, 'list');
  lv.Add(['a', 'b']);
  TTrackBar.Create(self, 'volume');
  TDateEdit.Create(self, 'born');
  THTMLViewer.Create(self, 'page');
  TPanel.Create(self);
  TButton.Create(self, 'ok', lpMatchParent, lp24px, nil, nil, nil, true, true, 'Clicked');
  TTimer.Create(1000, 'Clicked');
  Audio[SND_CLICK].Play;
  Speech.Text(Lang.get('_app_hi'));
  Config['form'].RegisterLocalParam('count', cpInt, 1);
  Config['form']['count'] := 2;
  Notifications['news'].Show('', 'hello');
  ShowMessage('box', ['yes', 'no'], 'Chosen', mtQuestion);
  self.SendRequest('Top', 'Answer', ['one', 2]);
  if self.friendExists('bob') then Speech.Text('friend');
  self.addToFriend('carol');
  self.OpenUrl('https://service.test/index.php?page=1');
end.)";

TEST_F(ScriptInterface, AFormOfEveryControlAndEveryServiceObject)
{
    // Thirteen objects: the root panel, the eleven controls the script creates by name and the
    // timer.
    runMain(FormScript);
    EXPECT_TRUE(errors().empty()) << errors()[0];
    // The root panel, eleven controls and the timer, under the interface's name.
    EXPECT_EQ(host.factory.objects.objectsOf(main->UniqueName()).size(), 13u);
    auto* ok = qobject_cast<TButton*>(main->FindControlByName("ok"));
    ASSERT_NE(ok, nullptr);
    // The button created with the name 'ok' shows '<ok>'; clicking it runs Clicked, which speaks
    // the edit's text 'anna'.
    EXPECT_EQ(ok->button()->text(), "<ok>");
    auto* edit = qobject_cast<TEdit*>(main->FindControlByName("name"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->edit()->text(), "anna");
    ok->button()->click();

    // The request went out on the wire, its reply reached the script.
    ASSERT_EQ(request->SyncStep(), 0u);
    // The wire line joins fields with carriage returns. The word 'Top' goes out lower-cased as
    // 'top', followed by each parameter, with the number 2 sent as text.
    ASSERT_EQ(fixture.xmpp.sent.size(), 1u);
    EXPECT_EQ(fixture.xmpp.sent[0], "P:en\rinterf\rmwnd/qv\r0.0.0.168.win64R\rtop\rone\r2");
    // The reply comes back under id 100; Answer sees rsReply and speaks 'reply fine'.
    request->XmppReqOn("100", "svc", test::fakePack("fine"), "result");

    // The message box asks its question; the chosen button comes back.
    ASSERT_EQ(host.windows.messages.size(), 1u);
    EXPECT_EQ(host.windows.messages[0].buttons, (std::vector<std::string>{"yes", "no"}));
    EXPECT_EQ(host.windows.messages[0].type, TMessageType::mtQuestion);
    // Choosing button index 1 calls Chosen, whose Speech.INum speaks '1'.
    host.windows.messages[0].result(1);

    // The main interface's own event.
    main->rootPanel()->fireEvent(SelfEvent::Notification);

    // 'Hello' from the Lang text and 'friend' from friendExists come from the script's own run,
    // before the click, the reply, the box answer and the event; addToFriend adds nothing spoken.
    EXPECT_EQ(services.spoken(),
              (std::vector<std::string>{"Hello", "friend", "clicked anna", "reply fine", "1", "notified"}));
    EXPECT_TRUE(main->audioManager()->GetSound("click.ogg")->IsPlaying());
    // The setting was registered as 1 and then written as 2, so reading 2 shows that the script's
    // write reached the configuration.
    EXPECT_EQ(services.config.Sections("form").FindParam("count")->AsInt(), 2);
    EXPECT_EQ(services.world().notifications.GetItems("news").Message(), "hello");
    EXPECT_EQ(services.opened, std::vector<std::string>{"https://service.test/index.php?page=1"});
}

TEST_F(ScriptInterface, ABuiltInInterfaceSignsInAndDumpsItsCompiledForm)
{
    // With the session offline, the built-in's Login call is passed on, which the recorded
    // 'anna:pw' bears out.
    host.session.online = false;
    // compiledBuiltIn registers every API part before compiling, so the resource holds the
    // compiled output, not the source text.
    AddResource("QVS", "signin_test", test::compiledBuiltIn(R"(
begin
  self.Login('anna', 'pw');
  self.SendRequest('top');
  if Pos('<', Test) > 0 then Speech.Text('dump');
  if self.DECryptPassword(self.ENCryptPassword('pw')) = 'pw' then Speech.Text('stored');
end.)"));
    main->Start("signin_test", {});
    ASSERT_TRUE(pumpUntil(*main, S::Executed)) << (host.windows.messages.empty() ? "" : host.windows.messages[0].text);
    EXPECT_FALSE(main->isOnline());
    EXPECT_TRUE(errors().empty()) << errors()[0];
    EXPECT_EQ(services.logins, std::vector<std::string>{"anna:pw"});
    // 'dump' means Test held a '<'; 'stored' means decrypting the encrypted 'pw' gave 'pw' back.
    EXPECT_EQ(services.spoken(), (std::vector<std::string>{"dump", "stored"}));
}

constexpr const char* BadCallsScript = R"(var b: TButton;
procedure Answer(rs: TReqStatus; id, reply: String); begin end;
procedure SignInFromOnline; begin self.Login('anna', 'pw'); end;
procedure ReservedWord; begin self.SendRequest(' GET '); end;
procedure ReservedAfterLineBreak; begin self.SendRequest('top'#13'get'); end;
procedure LineBreakInParameter; begin self.SendRequest('top', 'Answer', ['a'#13#10'b', 'c']); end;
procedure UnknownProcedure; begin self.SendRequest('top', 'Nope'); end;
procedure FreedControl; begin b := TButton.Create(self, 'x'); b.Free; b.Caption := 'y'; end;
procedure NotificationWithUnknownClick; begin Notifications['n'].Show('Nope', 'm'); end;
procedure SettingOutOfReach; begin Config['a__b']['x'] := 1; Speech.Text(Config['a__b'].Name); end;
procedure ContextMenuSubmenu; begin end;
begin end.)";

TEST_F(ScriptInterface, BadCallsTable)
{
    runMain(BadCallsScript);
    struct Case {
        const char* procedure;
        const char* report; // the error report's first two lines; "" for none
        std::vector<std::string> sent;
    };
    // The fixed prefix every request line from this main interface carries, so an expected wire
    // line is head plus the word and its parameters.
    const std::string head = "P:en\rinterf\rmwnd/qv\r0.0.0.168.win64R\r";
    // LineBreakInParameter is accepted because the CR LF inside a parameter becomes one [%u13%]
    // marker and the field stays whole. A line break inside the request word itself is refused.
    const std::vector<Case> cases = {
        {"SignInFromOnline", "", {}},
        {"ReservedWord", "TSelf.SENDREQUEST: Main Unit | Invalid request: \" GET \". The keyword is reserved.", {}},
        // The message repeats the word as written, line break and all.
        {"ReservedAfterLineBreak", "TSelf.SENDREQUEST: Main Unit | Invalid request: \"top", {}},
        {"LineBreakInParameter", "", {head + "top\ra[%u13%]b\rc"}},
        {"UnknownProcedure", "TSelf.SENDREQUEST: Main Unit | Method event not found: Nope", {}},
        {"NotificationWithUnknownClick", "TNotification.SHOW: Main Unit | Method event not found: Nope", {}},
        {"SettingOutOfReach", "", {}},
    };
    engine::TfsScript& script = *main->program().engineScript();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.procedure);
        host.windows.messages.clear();
        fixture.xmpp.sent.clear();
        // The call's result is ignored; only the error reports and the wire traffic decide each
        // case.
        script.callProcedure(c.procedure, {});
        // Runs the request queue so that anything the call sent reaches fixture.xmpp.sent before
        // it is compared.
        request->SyncStep();
        const auto reports = errors();
        if (*c.report)
            EXPECT_EQ(reports, std::vector<std::string>{c.report});
        else
            EXPECT_TRUE(reports.empty()) << reports[0];
        EXPECT_EQ(fixture.xmpp.sent, c.sent);
    }
    // The online main interface does not sign in; "__" never reaches a reserved section.
    EXPECT_TRUE(services.logins.empty());
    // Config['a__b'] reads back as section 'a_b': the doubled underscore is collapsed, so the
    // write lands in an ordinary section.
    EXPECT_EQ(services.spoken(), std::vector<std::string>{"a_b"});

    // A freed control: a script error of the calling procedure, not of the host.
    host.windows.messages.clear();
    // Using a freed control fails the calling procedure itself, and the message is read from
    // errorMessage, not from a host report.
    EXPECT_FALSE(script.callProcedure("FreedControl", {}));
    EXPECT_NE(script.errorMessage().find("freed"), std::string::npos) << script.errorMessage();
}

// A dialog's root panel writes its window's status line and reads it back.
TEST_F(ScriptInterface, DialogStatusBarReadsBackWhatTheScriptWrote)
{
    // Every interface the factory makes from here on is a TDlgsInterf, so the dialog that the main
    // interface starts next is one.
    host.factory.make = [this](std::string_view, std::string_view name, TCustomInterf& starter) {
        return std::make_unique<TDlgsInterf>(context, std::string(name), starter);
    };
    main->Start("dlgs/status", {});
    for (int n = 0; n < 10 && list.size() == 1; ++n)
        request->ProcessQueues();
    ASSERT_EQ(list.size(), 2u);
    auto& dlg = static_cast<TDlgsInterf&>(*list.at(1));
    // The script reads StatusBar right after writing it, so the title 'Ready dialog' shows the
    // value came back from the window.
    std::string text = test::interfacePackage("begin\r\n  self.StatusBar := 'Ready';\r\n"
                                              "  self.Title := self.StatusBar + ' dialog';\r\nend.");
    dlg.ParsePackage(text);
    ASSERT_TRUE(pumpUntil(dlg, S::Running)) << (errors().empty() ? "" : errors()[0]);
    request->ProcessQueues();
    EXPECT_EQ(errors(), std::vector<std::string>{});
    ASSERT_NE(dlg.form(), nullptr);
    EXPECT_EQ(dlg.form()->statusText(), "Ready");
    EXPECT_EQ(dlg.form()->windowTitle(), "Ready dialog");
    EXPECT_TRUE(dlg.form()->isVisible());
}

} // namespace
} // namespace qv
