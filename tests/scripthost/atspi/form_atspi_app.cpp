// A window with a form of script controls, for the check from outside the
// process: an edit focused by a label, an edit named by its caption key, an edit
// named by its hint and a combo box focused by a label; and a dialog window whose
// column of edits is taller than the window, the fifteenth focused. It prints
// READY and quits when its input closes.
#include "fakes/script_objects.h"
#include "scripthost/controls/crosscontrols_basic.h"
#include "scripthost/controls/crosscontrols_lists.h"
#include "scripthost/controls/crosscontrols_text.h"
#include "scripthost/interfaces/dialog_window.h"

#include <QApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

using namespace qv;

namespace {

ControlLayout below(TControl* anchor, TLayoutParams width = lpMatchParent)
{
    return ControlLayout{width, width == lpMatchParent ? lp24px : lpWrapContent, 0, PositionBit(raBelow), anchor};
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("qv-form-check");
    test::FakeHost host;
    host.captions = {{"_app_nick", "Nickname"}, {"_app_username", "User name"}, {"_app_mode", "Speech mode"}};
    host.window.setWindowTitle("Form check");
    host.window.resize(400, 300);
    auto* root = host.adopt(std::make_unique<TSelf>(&host.window, &host));
    root->FillParent();
    root->setVisible(true);

    auto* label = host.make<TLabel>(root, "_app_nick", LabelLayout, &host);
    auto* nick = host.make<TEdit>(root, "nick", below(label), "", &host);
    nick->setText("bob");
    label->setFocusControl(nick);
    auto* user = host.make<TEdit>(root, "_app_username~form", below(nick), "", &host);
    user->setText("");
    auto* password = host.make<TEdit>(root, "password", below(user), "", &host);
    password->setHint("Password");
    password->setPassword(true);
    password->setText("");
    auto* modeLabel = host.make<TLabel>(root, "_app_mode", below(password), &host);
    auto* combo = host.make<TComboBox>(root, "_combobox_modes", below(modeLabel, lpWrapContent), "", &host);
    combo->Add("Screen reader");
    combo->Add("Speech");
    combo->setItemIndex(1);
    modeLabel->setFocusControl(combo);
    for (TControl* c : std::initializer_list<TControl*>{label, nick, user, password, modeLabel, combo})
        c->Init();
    host.window.show();
    nick->SetFocus();

    TdlgsForm dialog(nullptr);
    dialog.setWindowTitle("Tall dialog");
    auto* dialogRoot = host.adopt(std::make_unique<TSelf>(dialog.mainPanel(), &host));
    dialogRoot->FillParent();
    dialogRoot->setVisible(true);
    TEdit* previous = nullptr;
    TEdit* focused = nullptr;
    for (int n = 1; n <= 20; ++n) {
        const ControlLayout layout =
            previous ? below(previous) : ControlLayout{lpMatchParent, lp24px, PositionBit(rpTop), 0, nullptr};
        auto* field = host.make<TEdit>(dialogRoot, "field" + std::to_string(n), layout, "", &host);
        field->setHint("Field " + std::to_string(n));
        field->setText("");
        field->Init();
        previous = field;
        if (n == 15)
            focused = field;
    }
    dialog.show();
    focused->SetFocus();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        if (!std::getline(std::cin, line))
            QApplication::quit();
    });
    std::printf("READY\n");
    std::fflush(stdout);
    return QApplication::exec();
}
