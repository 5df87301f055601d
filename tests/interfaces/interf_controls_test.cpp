// Interfaces as the hosts of their scripts' controls, on the real script
// engine: a main program that builds controls on its root panel, events that
// call script procedures, restart and close freeing the interface's objects,
// and the look-ups across the interface list.
#include "fakes/interface_world.h"
#include "scripthost/api/engine_program.h"
#include "scripthost/controls/crosscontrols_basic.h"
#include "scripthost/controls/script_menus.h"

#include <gtest/gtest.h>

#include <QMenuBar>
#include <QPushButton>

namespace qv {
namespace {

using S = InterfaceState;

// The script of the main interface: a label and two buttons on "self", the
// root panel's events and a menu.
constexpr const char* MainScript = R"(var Clicks: Integer;
procedure Clicked(Sender: TObject);
begin Clicks := Clicks + 1; self.Title := 'clicked ' + IntToStr(Clicks); end;
procedure AgainClicked(Sender: TObject); begin self.Restart; end;
procedure Inited(Sender: TObject); begin self.Title := self.Title + ' initialized'; end;
procedure Replied(Sender: TObject); begin self.Title := 'reply ' + self.Reply; end;
procedure Failed(Sender: TObject); begin self.Title := 'failed'; end;
procedure Closed(Sender: TObject); begin self.Title := 'closed'; end;
procedure FillMenu(Sender: TObject); begin TMenu(Sender).AddItem(nil, 'file', '', 'Clicked'); end;
var ok: TButton;
begin
  TLabel.Create(self, 'hello');
  ok := TButton.Create(self, 'ok', lpMatchParent, lp24px, [rpBottom], nil, nil, true, true, 'Clicked');
  TButton.Create(self, 'again', lpHalfOfParent, lp24px, nil, [raAbove], ok, true, true, 'AgainClicked');
  self.OnInitialized := @Inited;
  self.OnReply := @Replied;
  self.OnFailure := @Failed;
  self.onClose := @Closed;
  self.OnMainMenu := @FillMenu;
end.)";

// Builds a main-interface package with a reply line before the markers. For example, a 3-line
// script gives "hi\r\n[INTERF_BEGIN]\r\nmain.pas=3\r\n", then the three lines, each ending in
// \r\n, then "[INTERF_END]". The reply line is the text that OnReply sees as self.Reply.
std::string package(const std::string& script, const std::string& replyLine = "hi")
{
    const auto lines = splitLines(script);
    std::string text = replyLine + "\r\n[INTERF_BEGIN]\r\nmain.pas=" + std::to_string(lines.size()) + "\r\n";
    for (const auto& line : lines)
        text += line + "\r\n";
    return text + "[INTERF_END]";
}

// Fixture on the real engine that also gives the host a real menu bar, so that script menus can be
// filled and clicked.
struct InterfControls : test::PumpedWorld {
    QMenuBar menuBar;

    void SetUp() override
    {
        host.factory.realEngine = true;
        // Set before the base SetUp, so mainMenuBar returns this widget from the moment the main
        // interface exists.
        host.windows.menuBarWidget = &menuBar;
        PumpedWorld::SetUp();
    }

    // Counts the registry objects filed under the interface's unique name. Tests use it to see
    // controls being created and freed.
    std::size_t objectsOf(const TCustomInterf& i) const
    {
        return host.factory.objects.objectsOf(i.UniqueName()).size();
    }
    // Dereferences engineScript without a check, so it needs the real engine that this fixture
    // turns on.
    engine::TfsScript& script(TCustomInterf& i) { return *i.program().engineScript(); }
    QPushButton* button(TCustomInterf& i, const char* name)
    {
        // Yields null both when no control has that name and when the control found is not a
        // TButton.
        auto* b = qobject_cast<TButton*>(i.FindControlByName(name));
        return b ? b->button() : nullptr;
    }
    std::string firstMessage() const { return host.windows.messages.empty() ? "" : host.windows.messages[0].text; }

    // A dialog in its own window, run from a package until it is shown.
    QWidget dialogWindow, dialogPanel;
    // Adds a dialog with its own window and panel to the list and pumps it until Running. EXPECT
    // is used instead of ASSERT because the function returns a reference.
    TCustomInterf& openDialog(const std::string& name, const std::string& script)
    {
        auto& dialog = list.add(name, std::make_unique<TCustomInterf>(context, name, &dialogWindow, &dialogPanel));
        std::string text = package(script);
        dialog.ParsePackage(text);
        // Even when pumping times out, the dialog is still returned, so the failure is reported
        // with the first message.
        EXPECT_TRUE(pumpUntil(dialog, S::Running)) << firstMessage();
        return dialog;
    }

    // Runs the main interface's package until it is shown and initialised.
    void runMain(const std::string& script = MainScript)
    {
        std::string text = package(script);
        main->ParsePackage(text);
        ASSERT_TRUE(pumpUntil(*main, S::Running)) << firstMessage();
        // A further queue pass after Running is what delivers OnInitialized, which the next line
        // checks.
        request->ProcessQueues();
        ASSERT_TRUE(main->initialized());
    }
};

TEST_F(InterfControls, MainProgramBuildsControlsWhoseEventsRunScriptProcedures)
{
    runMain();
    EXPECT_TRUE(host.windows.messages.empty()) << firstMessage();
    // The root panel, a label and two buttons, all under the interface's name.
    EXPECT_EQ(objectsOf(*main), 4u);
    ASSERT_NE(main->rootPanel(), nullptr);
    EXPECT_TRUE(main->rootPanel()->visible());
    // The root panel is put inside the panel widget that the main interface was given in
    // setUpWorld.
    EXPECT_EQ(main->rootPanel()->native()->parentWidget(), &panel);
    // Shown (OnReply) and then initialised (OnInitialized).
    EXPECT_EQ(main->title(), "reply hi initialized");

    ASSERT_NE(button(*main, "ok"), nullptr);
    // Maps the native button back to the script control and checks it is the same control that the
    // name look-up finds.
    EXPECT_EQ(main->FindScriptControl(button(*main, "ok")), main->FindControlByName("ok"));
    button(*main, "ok")->click();
    button(*main, "ok")->click();
    EXPECT_EQ(main->title(), "clicked 2");

    // The menu was filled by the script's OnMainMenu handler.
    ASSERT_NE(main->menu(), nullptr);
    ASSERT_EQ(main->menu()->count(), 1);
    main->menu()->item(0)->click();
    EXPECT_EQ(main->title(), "clicked 3");

    // A failed request result runs the script's OnFailure handler.
    main->GetRequestResult(TReqStatus::rsFail, "mwnd/qv/get", "");
    EXPECT_EQ(main->title(), "failed");

    // A reply without a package updates the running interface once.
    std::string reply = "news";
    // Text without package markers is taken as a reply, and OnReply sets the title from it.
    main->ParsePackage(reply);
    EXPECT_EQ(main->title(), "reply news");
    main->SetTitle({});
    // After the title is cleared, the same reply again leaves it empty: the identical reply does
    // not run OnReply a second time.
    main->ParsePackage(reply);
    EXPECT_EQ(main->title(), "");
}

// While another interface in the list is still loading, a click is not run; the wait message is
// spoken instead.
TEST_F(InterfControls, ClicksWhileAnInterfaceLoadsAskToWait)
{
    runMain();
    // With no window and no package this interface is never parsed, so it stays loading until it
    // is closed.
    auto& loading = list.add("dlgs_slow", std::make_unique<TCustomInterf>(context, "dlgs_slow", nullptr, nullptr));
    EXPECT_TRUE(main->IsInterfaceLoading());
    button(*main, "ok")->click();
    EXPECT_EQ(main->title(), "reply hi initialized");
    EXPECT_EQ(host.speech.spoken, std::vector<std::string>{"<_app_please_wait>"});
    // Closing the loading interface lifts the block, and IsInterfaceLoading turns false.
    loading.CloseInterface();
    EXPECT_FALSE(main->IsInterfaceLoading());
}

// Guarded pointers taken before the restart must turn null once the old controls and root panel
// are deleted.
TEST_F(InterfControls, RestartFreesTheControlsAndRunsTheProgramAgain)
{
    runMain();
    QPointer<QPushButton> before = button(*main, "ok");
    QPointer<TSelf> oldRoot = main->rootPanel();
    button(*main, "again")->click();
    // The click only marks the interface for restart; the rerun itself happens on the pump cycles
    // that follow.
    EXPECT_EQ(main->state(), S::RestartRequested);
    ASSERT_TRUE(pumpUntil(*main, S::Executed));
    // Flushes deferred deletes so the QPointers to widgets freed by deleteLater become null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(before.isNull());
    EXPECT_TRUE(oldRoot.isNull());
    // The count is back to 4 because the rerun made a new root panel, label and two buttons.
    EXPECT_EQ(objectsOf(*main), 4u);
    EXPECT_FALSE(main->initialized());
    // The menu holds one item, not two, after the program fills it again.
    EXPECT_EQ(main->menu()->count(), 1);

    // As in runMain, initialisation comes only after Running plus one more queue pass.
    ASSERT_TRUE(pumpUntil(*main, S::Running));
    request->ProcessQueues();
    ASSERT_TRUE(main->initialized());
    EXPECT_TRUE(main->rootPanel()->visible());
    ASSERT_NE(button(*main, "ok"), nullptr);
    button(*main, "ok")->click();
    // The click count restarts at 1 because the rerun starts the script's global Clicks afresh.
    EXPECT_EQ(main->title(), "clicked 1") << "the global counter starts again with the program";
}

TEST_F(InterfControls, StaleControlHandleAfterRestartIsACleanScriptError)
{
    runMain();
    // A dialog puts a control of its own on the main interface's root panel;
    // the main interface's restart frees it with the panel.
    auto& dialog = openDialog("dlgs_keep", "var Saved: TButton;\n"
                                           "procedure Keep; begin Saved := TButton.Create(mwnd_qv, 'foreign'); end;\n"
                                           "procedure UseSaved(Sender: TObject); begin Saved.Caption := 'used'; end;\n"
                                           "begin TButton.Create(self, 'use', lpMatchParent, lp24px, nil, nil, nil,"
                                           " true, true, 'UseSaved'); end.");
    request->ProcessQueues();
    ASSERT_TRUE(script(dialog).callProcedure("Keep", {})) << script(dialog).errorMessage();
    button(dialog, "use")->click();
    ASSERT_TRUE(host.windows.messages.empty()) << firstMessage();
    // Three objects belong to the dialog: its root panel, its 'use' button and the 'foreign'
    // button on main's panel.
    EXPECT_EQ(host.factory.objects.objectsOf(dialog.UniqueName()).size(), 3u);

    button(*main, "again")->click();
    ASSERT_TRUE(pumpUntil(*main, S::Executed));
    // Main's restart frees 'foreign' together with its panel, leaving the dialog's own two
    // objects.
    EXPECT_EQ(host.factory.objects.objectsOf(dialog.UniqueName()).size(), 2u);
    ASSERT_TRUE(pumpUntil(*main, S::Running));
    request->ProcessQueues();
    button(dialog, "use")->click();
    ASSERT_EQ(host.windows.messages.size(), 1u);
    // Using the freed handle produces exactly one error mentioning "freed", reported for the
    // dialog, not for the main interface.
    EXPECT_NE(firstMessage().find("freed"), std::string::npos) << firstMessage();
    EXPECT_EQ(host.windows.messages[0].owner, &dialog);
}

TEST_F(InterfControls, AClosedInterfaceLeavesNoControlBehind)
{
    runMain();
    // Its OnClose still runs while it is freed: it asks for another interface
    // and queues itself again, which must not leave it in the pump queue.
    auto& dialog = openDialog("dlgs_note", "procedure Closed(Sender: TObject); begin self.Start('dlgs/after');"
                                           " self.Restart; end;\n"
                                           "begin TButton.Create(self, 'x'); TTimer.Create(100, nil, true);"
                                           " self.onClose := @Closed; end.");
    // The unique name is copied because the dialog object is freed during this test.
    const std::string unique = dialog.UniqueName();
    // Three objects: the root panel, the button 'x' and the timer, which the true argument starts.
    EXPECT_EQ(host.factory.objects.objectsOf(unique).size(), 3u);
    // Looked up by a name with different letter case, which must still find the dialog's root
    // panel.
    EXPECT_EQ(main->FindInterfaceSelf("DLGS_Note"), dialog.rootPanel());
    EXPECT_EQ(host.factory.clock.runningCount(), 1);

    // Kept only to compare against the pump queue after the dialog is freed; it is never
    // dereferenced.
    const IPumpInterface* gone = &dialog;
    dialog.CloseInterface();
    // Right after CloseInterface the dialog can no longer be found by name, but it is only removed
    // from the list by the next queue pass.
    EXPECT_EQ(main->FindInterfaceSelf("dlgs_note"), nullptr);
    request->ProcessQueues();
    EXPECT_EQ(list.find("dlgs_note"), nullptr);
    EXPECT_TRUE(host.factory.objects.objectsOf(unique).empty());
    EXPECT_EQ(host.factory.clock.runningCount(), 0);
    // The Start that the closing dialog's OnClose asked for ends up as the main interface's start
    // name.
    EXPECT_EQ(main->startName(), "dlgs/after") << firstMessage();
    const auto& queue = request->interfaceQueue();
    // The Restart that OnClose queued must not leave the freed dialog's pointer in the request's
    // interface queue.
    EXPECT_EQ(std::find(queue.begin(), queue.end(), gone), queue.end());
    // Main's own four objects are untouched by the dialog's close.
    EXPECT_EQ(objectsOf(*main), 4u);
}

TEST_F(InterfControls, ErrorsInEventsAndHostCallsAreReportedForTheInterface)
{
    // Boom divides by zero; Missing names an event procedure that does not exist; BadRule passes
    // -1 as a layout rule.
    runMain(R"(procedure Boom(Sender: TObject); var a: Integer; begin a := 0; a := 1 div a; end;
procedure Missing; begin TButton.Create(self, 'late', lpMatchParent, lp24px, nil, nil, nil, true, true, 'NoSuch'); end;
procedure BadRule; begin TLabel.Create(self, 'bad', -1); end;
begin TButton.Create(self, 'ok', lpMatchParent, lp24px, nil, nil, nil, true, true, 'Boom'); end.)");
    button(*main, "ok")->click();
    ASSERT_EQ(host.windows.messages.size(), 1u);
    EXPECT_NE(firstMessage().find("Division by zero"), std::string::npos) << firstMessage();

    host.windows.messages.clear();
    // An unknown event name is reported as a TControl error, and the control is not created.
    script(*main).callProcedure("Missing", {});
    ASSERT_EQ(host.windows.messages.size(), 1u);
    EXPECT_TRUE(firstMessage().starts_with("TControl.")) << firstMessage();
    EXPECT_NE(firstMessage().find("Method event not found: NoSuch"), std::string::npos);
    EXPECT_EQ(main->FindControlByName("late"), nullptr);

    host.windows.messages.clear();
    // An invalid layout rule is reported with its value, and the label is not created.
    script(*main).callProcedure("BadRule", {});
    ASSERT_EQ(host.windows.messages.size(), 1u);
    EXPECT_NE(firstMessage().find("Invalid layout rule: -1"), std::string::npos) << firstMessage();
    EXPECT_EQ(main->FindControlByName("bad"), nullptr);
}

TEST_F(InterfControls, RunawayHandlerEndsWithAnErrorAndTheInterfaceGoesOn)
{
    runMain(R"(procedure Spin(Sender: TObject); begin while True do ; end;
procedure Again(Sender: TObject); begin raise Exception.Create('still here'); end;
procedure Search(Sender: TObject); var s: string; n: Integer;
begin s := StringOfChar('a', 1000000) + 'b'; while True do n := Pos('ab', s); end;
begin
  TButton.Create(self, 'spin', lpMatchParent, lp24px, nil, nil, nil, true, true, 'Spin');
  TButton.Create(self, 'again', lpMatchParent, lp24px, nil, nil, nil, true, true, 'Again');
  TButton.Create(self, 'search', lpMatchParent, lp24px, nil, nil, nil, true, true, 'Search');
end.)");
    // The step limit is lowered so that the endless loop ends quickly.
    script(*main).limits().maxSteps = 100000; // the default takes seconds in a sanitizer build
    button(*main, "spin")->click();
    ASSERT_EQ(host.windows.messages.size(), 1u);
    // The runaway report names the interface. The next click shows that the interface still runs
    // handlers afterwards.
    EXPECT_NE(firstMessage().find("Interface \"" + main->name() + "\": the script ran too long"), std::string::npos)
        << firstMessage();
    host.windows.messages.clear();
    button(*main, "again")->click();
    ASSERT_EQ(host.windows.messages.size(), 1u);
    EXPECT_NE(firstMessage().find("still here"), std::string::npos) << firstMessage();

    // Each search of the long text is one step: the processor-time deadline
    // stops the handler soon after it passes, long before the steps run out.
    host.windows.messages.clear();
    // A 100 ms processor-time limit is set, which the report quotes back.
    script(*main).limits().maxCpuMilliseconds = 100;
    button(*main, "search")->click();
    ASSERT_EQ(host.windows.messages.size(), 1u);
    EXPECT_NE(firstMessage().find("the script ran too long (more than 100 ms of processor time)"), std::string::npos)
        << firstMessage();
}

TEST_F(InterfControls, StartBeforeTheProgramRanIsRefused)
{
    // Start is called from the main block itself, before the program has finished its first run.
    runMain("begin self.Start('init'); end.");
    ASSERT_EQ(host.windows.messages.size(), 1u);
    EXPECT_TRUE(firstMessage().starts_with("TSelf.START: Main Unit\r<_app_error_script_is_not_initialized>"))
        << firstMessage();
    // The refused Start must not leave the interface in StartRequested.
    EXPECT_NE(main->state(), S::StartRequested);
}

TEST_F(InterfControls, TestDumpsTheCompiledProgram)
{
    // Copy keeps the first 6 characters of Test's dump, which are expected to be "\rqvs 3".
    runMain("var t: Variant; begin t := Test; self.Title := Copy(t, 1, 6); end.");
    EXPECT_EQ(main->title(), "\rqvs 3");
}

// A table game as the own presence and the sign-out see it.
struct FakeGame : TCustomInterf {
    FakeGame(InterfaceContext& c, std::string name, TableGameStatus s)
        : TCustomInterf(c, std::move(name), nullptr, nullptr)
        , status(s)
    {
        GoOnline();
    }
    std::optional<TableGameStatus> tableGameStatus() const override { return status; }
    TableGameStatus status;
};

TEST_F(InterfControls, OwnPresenceFollowsTheOpenTables)
{
    struct Case {
        const char* what;
        std::vector<TableGameStatus> games;
        TUserPresence expected;
    };
    // Each case lists the tables open besides main and the presence expected. The last two cases
    // give the same two tables in opposite order, and both must come out as psWait.
    const std::vector<Case> cases{
        {"no table", {}, TUserPresence::psOnline},
        {"playing", {{4, false, true, true, true}}, TUserPresence::psPlay},
        {"watching a game", {{4, false, false, true, false}}, TUserPresence::psAway},
        {"hidden table", {{1, false, false, true, false}}, TUserPresence::psOnline},
        {"playing, then managing a waiting table",
         {{4, false, true, false, true}, {2, true, false, false, false}},
         TUserPresence::psWait},
        {"managing first stops the visit",
         {{2, true, false, false, false}, {4, false, true, false, true}},
         TUserPresence::psWait},
    };
    for (const auto& c : cases) {
        // Presence is reset to offline before each case, so a case expecting psOnline still has to
        // set it.
        host.session.presence = TUserPresence::psOffline;
        int n = 0;
        for (const auto& g : c.games) {
            const std::string name = "tgam_t" + std::to_string(n++);
            list.add(name, std::make_unique<FakeGame>(context, name, g));
        }
        main->UpdateMyPresence();
        EXPECT_EQ(host.session.presence, c.expected) << c.what;
        // Frees every interface except the first, the main one, starting from the end of the list.
        while (list.size() > 1)
            list.free(list.at(list.size() - 1));
    }
    // Unchanged presence is not set again.
    host.session.presences.clear();
    main->UpdateMyPresence();
    main->UpdateMyPresence();
    EXPECT_EQ(host.session.presences.size(), 0u);
}

TEST_F(InterfControls, LogoutAsksWhileGamesRunAndClosesEverythingElse)
{
    auto& game =
        list.add("tgam_a", std::make_unique<FakeGame>(context, "tgam_a", TableGameStatus{4, false, true, true, true}));
    list.add("tgam_b", std::make_unique<FakeGame>(context, "tgam_b", TableGameStatus{}));
    main->Logout();
    ASSERT_EQ(host.windows.messages.size(), 1u);
    // The question carries the running-game count through langNumber: one running game gives "#1".
    EXPECT_EQ(host.windows.messages[0].text, "<_app_question_close_all_games>#1");
    EXPECT_EQ(host.windows.messages[0].type, TMessageType::mtQuestion);
    // Answer 1 keeps everything open and does not disconnect. Answer 0 closes every interface
    // except main and disconnects.
    host.windows.messages[0].result(1);
    EXPECT_FALSE(game.isClosing());
    EXPECT_EQ(host.session.disconnects, 0);
    host.windows.messages[0].result(0);
    EXPECT_TRUE(game.isClosing());
    EXPECT_TRUE(list.find("tgam_b")->isClosing());
    EXPECT_FALSE(main->isClosing());
    EXPECT_EQ(host.session.disconnects, 1);

    // Without running games it signs out at once.
    host.windows.messages.clear();
    main->Logout();
    EXPECT_TRUE(host.windows.messages.empty());
    EXPECT_EQ(host.session.disconnects, 2);
}

TEST_F(InterfControls, OpenWindowOfTheSameInterfaceIsTheLastOneNotClosing)
{
    QWidget w1, w2;
    auto& a = list.add("dlgs_x", std::make_unique<TCustomInterf>(context, "dlgs_x", &w1, nullptr));
    auto& b = list.add("dlgs_x", std::make_unique<TCustomInterf>(context, "dlgs_x", &w2, nullptr));
    list.add("dlgs_y", std::make_unique<TCustomInterf>(context, "dlgs_y", &w1, nullptr));
    // With two interfaces of the same name, each finds the other's window. Interfaces of other
    // names, like dlgs_y, are ignored.
    EXPECT_EQ(a.FindOpenWindow(), &w2);
    EXPECT_EQ(b.FindOpenWindow(), &w1);
    // Once b is closing, a has no other open window of its name left.
    b.CloseInterface();
    EXPECT_EQ(a.FindOpenWindow(), nullptr);
}

} // namespace
} // namespace qv
