// Members of the host API as a downloaded script uses them, each against what
// the declarations promise: what a control keeps for the script, a menu item
// bound to the window's own action, writes that do nothing, freeing the root
// panel, a message box with an unknown result procedure, colours by number,
// a message box while the window is free, and the control dispatcher's places
// and default result.
#include "script_world.h"

#include "scripthost/controls/crosscontrols_basic.h"
#include "scripthost/controls/script_menus.h"

#include <QAction>
#include <QMenuBar>

namespace qv {
namespace {

constexpr const char* ContractScript = R"(var b: TButton; l: TStringList; lv: TListView;
procedure Say(s: String); begin Speech.Text(s); end;
procedure DataHoldsObjects;
begin
  b := TButton.Create(self, 'x');
  if b.Data = nil then Say('nil at first');
  l := TStringList.Create;
  l.Add('kept');
  b.Data := l;
  Say(TStringList(b.Data)[0]);
  self.Data := b;
  if self.Data = b then Say('self keeps the button');
  b.Data := nil;
  if b.Data = nil then Say('nil again');
end;
procedure DataOfAFreedObject; begin b.Data := l; l.Free; Say(IntToStr(TStringList(b.Data).Count)); end;
procedure DataRefusesANumber; begin b.Data := 5; end;
procedure WritesDoNothing;
begin
  Audio['click.ogg'] := nil;
  Image['face.png'] := nil;
  Say('still running');
end;
procedure UnknownResultProcedure;
begin
  try
    ShowMessage('never shown', nil, 'Nope');
    Say('not raised');
  except
    Say('caught ' + ExceptionMessage);
  end;
end;
procedure Colours;
begin
  Say(IntToStr(ClrToInt(IntToClr(5))) + ' ' + IntToStr(ClrToInt(IntToClr(146))) + ' '
    + IntToStr(ClrToInt(IntToClr(255))) + ' ' + IntToStr(ClrToInt(IntToClr(256))) + ' '
    + IntToStr(ClrToInt(IntToClr(-1))));
end;
procedure ColourPastTheLast; begin b.FontColor := IntToClr(200); end;
procedure ItemOutOfRange; begin lv := TListView.Create(self, 'list'); Say(VarToStr(lv.Items[9])); end;
procedure SetOfNonsense; var v: Variant; begin v := 'x'; b.PosRelativeToAnchor := [v]; end;
procedure FreeTheRoot; begin self.Free; end;
procedure AskNow; begin ShowMessage('now'); end;
procedure MainMenu(Sender: TObject);
begin
  TMenu(Sender).AddItemA(nil, 'quit');
  TMenu(Sender).AddItemA(nil, 'fresh~menu');
end;
begin
  self.OnMainMenu := @MainMenu;
end.)";

struct ScriptContract : test::ScriptWorld {
    // The main window's menu bar and one of its own actions.
    QMenuBar menuBar;
    QAction quitAction{"Quit"};

    void SetUp() override
    {
        ScriptWorld::SetUp();
        host.windows.menuBarWidget = &menuBar;
        host.windows.actions["aquit"] = &quitAction;
        runMain(ContractScript);
    }
    // Runs a procedure; what it said and the error reports it brought.
    std::pair<std::vector<std::string>, std::vector<std::string>> call(const char* procedure)
    {
        host.windows.messages.clear();
        const std::size_t said = services.spoken().size();
        const bool ran = script().callProcedure(procedure, {});
        const std::vector<std::string> all = services.spoken();
        std::vector<std::string> spoken(all.begin() + static_cast<std::ptrdiff_t>(said), all.end());
        std::vector<std::string> reports = errors();
        if (!ran)
            reports.push_back("failed: " + script().errorMessage());
        return {spoken, reports};
    }
};

TEST_F(ScriptContract, MembersBehaveAsDeclared)
{
    using Texts = std::vector<std::string>;
    struct Case {
        const char* procedure;
        Texts spoken;
        Texts reports; // the report's place and message; "failed: " for the script's own error
    };
    const Case cases[] = {
        {"DataHoldsObjects", {"nil at first", "kept", "self keeps the button", "nil again"}, {}},
        {"DataRefusesANumber", {}, {"TControl.DATA: Main Unit | Data holds an object or nil"}},
        {"WritesDoNothing", {"still running"}, {}},
        {"UnknownResultProcedure", {"caught Method event not found: Nope"}, {}},
        // The low 8 bits, also past the last of the 146 colours.
        {"Colours", {"5 146 255 0 255"}, {}},
        {"ColourPastTheLast", {}, {"TControl.FONTCOLOR: Main Unit | Invalid colour: 200"}},
        // The control dispatcher answers 0 where it fails.
        {"ItemOutOfRange", {"0"}, {"TControl.ITEMS.GET: Main Unit | List index out of bounds (9)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.procedure);
        const auto [spoken, reports] = call(c.procedure);
        EXPECT_EQ(spoken, c.spoken);
        EXPECT_EQ(reports, c.reports);
        if (c.reports.empty()) {
            EXPECT_TRUE(host.windows.messages.empty()) << "no box of any kind";
        }
    }
}

TEST_F(ScriptContract, TheSetPropertiesNameTheirAccessorsInTheirReports)
{
    ASSERT_TRUE(script().callProcedure("DataHoldsObjects", {}));
    const auto [spoken, reports] = call("SetOfNonsense");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].starts_with("TControl.set.POSRELATIVETOANCHOR: ")) << reports[0];
}

// An object freed while a control holds it: using it is the script's own
// clean error, never a dangling pointer.
TEST_F(ScriptContract, ControlDataHoldsAFreedObjectWeakly)
{
    ASSERT_TRUE(script().callProcedure("DataHoldsObjects", {}));
    const auto [spoken, reports] = call("DataOfAFreedObject");
    EXPECT_EQ(spoken, std::vector<std::string>{});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].starts_with("failed: ")) << reports[0];
    EXPECT_NE(reports[0].find("freed"), std::string::npos) << reports[0];
}

// Freeing the root panel: the interface forgets it, and a restart makes a new one.
TEST_F(ScriptContract, TheRootPanelCanBeFreedAndARestartMakesANewOne)
{
    ASSERT_NE(main->rootPanel(), nullptr);
    const auto [spoken, reports] = call("FreeTheRoot");
    EXPECT_EQ(reports, std::vector<std::string>{});
    EXPECT_EQ(main->rootPanel(), nullptr);
    main->DoRestart();
    ASSERT_TRUE(pumpUntil(*main, InterfaceState::Running));
    request->ProcessQueues();
    ASSERT_NE(main->rootPanel(), nullptr);
    // The program's "self" is the new panel.
    ASSERT_TRUE(script().callProcedure("DataHoldsObjects", {}));
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

// A script's box is shown at once when the message window is free (the queue
// decides), not always queued behind the pump; the host's own reports queue.
TEST_F(ScriptContract, AScriptsMessageAsksToShowAtOnce)
{
    host.windows.shownAtOnce = 0;
    const auto [spoken, reports] = call("AskNow");
    ASSERT_EQ(host.windows.messages.size(), 1u);
    EXPECT_EQ(host.windows.shownAtOnce, 1);
    call("ColourPastTheLast");
    EXPECT_EQ(host.windows.shownAtOnce, 1) << "an error report waits its turn";
}

// An action item with the default click (nil, read as "0") and a caption key
// the main window has an action for runs that action; another name gets an
// action of its own.
TEST_F(ScriptContract, AnActionItemWithoutAClickRunsTheWindowsOwnAction)
{
    const QList<QAction*> items = menuBar.actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0], &quitAction);
    EXPECT_NE(items[1], &quitAction);
    EXPECT_EQ(items[1]->objectName(), "afresh_menu");
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

} // namespace
} // namespace qv
