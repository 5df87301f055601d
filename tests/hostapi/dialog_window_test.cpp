// A dialog package on the real engine: its root panel's StatusBar writes the
// window's status line and reads back what was written.
#include "fake_script_services.h"
#include "fakes/interface_world.h"
#include "scripthost/interfaces/dialog_interf.h"
#include "scripthost/interfaces/dialog_window.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Starts the dialog package dlgs/status from the main interface, pumps until a dialog interface
// joins the list, and feeds it a package whose script writes StatusBar and then builds the title
// by reading StatusBar back. The test then checks the form's status line, its title and that it is
// shown. The fixture points both the services and the session at FakeServices and asks for the
// real engine before PumpedWorld::SetUp runs. After that it makes every interface the factory
// builds a TDlgsInterf.
struct DialogWindow : test::PumpedWorld {
    test::FakeServices services;

    void SetUp() override
    {
        host.factory.realEngine = true;
        context.services = &services;
        context.session = &services;
        PumpedWorld::SetUp();
        host.factory.make = [this](std::string_view, std::string_view name, TCustomInterf& starter) {
            return std::make_unique<TDlgsInterf>(context, std::string(name), starter);
        };
    }
};

TEST_F(DialogWindow, StatusBarReadsBackWhatTheScriptWrote)
{
    main->Start("dlgs/status", {});
    // Pumps at most ten rounds and stops as soon as a second interface appears, so a dialog that
    // never opens fails the next assertion instead of looping forever.
    for (int n = 0; n < 10 && list.size() == 1; ++n)
        request->ProcessQueues();
    ASSERT_EQ(list.size(), 2u);
    auto& dlg = static_cast<TDlgsInterf&>(*list.at(1));
    std::string text = "[INTERF_BEGIN]\r\nmain.pas=4\r\n"
                       "begin\r\n"
                       "  self.StatusBar := 'Ready';\r\n"
                       "  self.Title := self.StatusBar + ' dialog';\r\n"
                       "end.\r\n"
                       "[INTERF_END]";
    dlg.ParsePackage(text);
    ASSERT_TRUE(pumpUntil(dlg, InterfaceState::Running))
        << (host.windows.messages.empty() ? "" : host.windows.messages[0].text);
    request->ProcessQueues();
    // Any message box here means the script failed, and the first one's text is printed.
    EXPECT_TRUE(host.windows.messages.empty()) << host.windows.messages[0].text;
    ASSERT_NE(dlg.form(), nullptr);
    EXPECT_EQ(dlg.form()->statusText(), "Ready");
    EXPECT_EQ(dlg.form()->windowTitle(), "Ready dialog");
    EXPECT_TRUE(dlg.form()->isVisible());
}

} // namespace
} // namespace qv
