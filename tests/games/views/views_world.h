// A table between simulated clients whose window carries the real panels:
// the settings page, the player selection and (once it exists) the chat.
// The table's settings file asks for two to four players and allows bots;
// the bots' names come from a random source the test scripts.
#pragma once

#include "games/core/table_world.h"
#include "games/views/prepare_panel.h"
#include "games/views/table_settings_page.h"
#include "games/views/table_views.h"
#include "scripthost/controls/crosscontrols_lists.h"
#include "support/qt_scratch_dir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QTest>

#include <deque>

namespace qv::test {

inline constexpr std::uint32_t AliceId = 1, BobId = 2, CarolId = 3;

inline const char* const MaleNames = "Pavo|Alexander|Victor|Nicholas|Vyacheslav|Eugene|Boris|Peter|Stanislav|Vladimir";

struct ViewsWorld : ::testing::Test {
    qv::test::QtScratchDir dir;
    TableSeat alice{"alice", AliceId}, bob{"bob", BobId}, carol{"carol", CarolId};
    FakeTableService service;
    TTableViews* views = nullptr;
    // The random source: a test's numbers first, then 0 for every gender
    // and the names in turn.
    std::deque<std::uint32_t> scripted;
    std::uint32_t nextName = 0;

    void SetUp() override
    {
        UseScratchDirs(dir.path().toStdString());
        for (TableSeat* seat : {&alice, &bob, &carol}) {
            service.join(*seat);
            seat->main->DoInitialized(); // clicks count once no interface is loading
        }
        service.package = "[INTERF_BEGIN]\r\nmain.pas=1\r\nbegin end.\r\nmain.ini=5\r\n[init]\r\nmin_bet=0\r\n"
                          "bots=1\r\nmin_count_players=2\r\nmax_count_players=4\r\n";
        alice.host.speech.texts["_app_nicknames_male"] = MaleNames;
        alice.host.speech.texts["_app_nicknames_female"] = "Christina|Katrina";
    }
    void TearDown() override { Dirs = TDirs{}; }

    RandomSource random()
    {
        return [this](std::uint32_t bound) -> std::uint32_t {
            if (!scripted.empty()) {
                const std::uint32_t n = scripted.front();
                scripted.pop_front();
                return n;
            }
            return bound == 2 ? 0 : nextName++ % bound;
        };
    }

    // Alice opens a new table with one setting of the game and sees its page.
    TTableGameInterf& aliceOpens()
    {
        TTableGameInterf& t = alice.open("chess", {"new"}, [this](TTableGameInterf& table, TTableGameForm& form) {
            auto made = std::make_unique<TTableViews>(table, form, random());
            views = made.get();
            return made;
        });
        t.Game->onRegisterConfigParams = [](TConfigSection& s) { s.RegisterRemoteParam("speed", cpInt, 1, true); };
        service.settle();
        return t;
    }
    // ... and confirms it.
    TTableGameInterf& aliceCreates()
    {
        TTableGameInterf& t = aliceOpens();
        static_cast<QAbstractButton*>(views->settingsPage()->okButton()->native())->click();
        service.settle();
        return t;
    }
    // A user joins and asks to play.
    TTableGameInterf& joinsAsPlayer(TableSeat& seat)
    {
        TTableGameInterf& t = seat.open("chess", {"open", "42"});
        service.settle();
        if (TUserInfo* me = t.myTableUser())
            me->SetViewerOnly(false);
        service.settle();
        return t;
    }

    // The table's window shown and active, so that the toolkit hands it keys and the focus.
    static void showActive(TTableGameInterf& table)
    {
        QWidget* window = table.window();
        ASSERT_NE(window, nullptr);
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    TPreparePanel& panel() { return *views->preparePanel(); }
    TListView& list() { return *panel().list(); }
    std::vector<std::string> rows()
    {
        std::vector<std::string> out;
        for (int i = 0; i < list().count(); ++i)
            out.push_back((list().isChecked(i) ? "[x] " : "[ ] ") + list().item(i));
        return out;
    }
    // The user's own click on a row's check box.
    void tick(int row, bool on)
    {
        list().setChecked(row, on);
        QCoreApplication::sendPostedEvents();
        service.settle(5);
    }
    // The host commands Alice sent, as "recipient command".
    std::vector<std::string> commands() const
    {
        std::vector<std::string> out;
        for (const auto& [who, r] : service.log)
            if (who == "alice" && r.action == "sendcmd" && r.params.size() >= 3)
                out.push_back(r.params[1] + " " + VarToText(DecodeTypedValue(r.params[2])));
        return out;
    }
    std::vector<bool> enabled()
    {
        return {panel().startButton()->enabled(), panel().addBotButton()->enabled(),
                panel().selectAllButton()->enabled(), panel().unselectAllButton()->enabled()};
    }
};

} // namespace qv::test
