// The focus monitor on Qt's offscreen platform.
#include "app/app_monitor.h"
#include "support/speech_fakes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>

namespace qv::test {
namespace {

std::string lang(const std::string& key)
{
    static const std::map<std::string, std::string> words{
        {"_app_collapsed", "collapsed"},
        {"_app_expanded_of", "expanded, %d items"},
        {"_app_checked", "checked"},
        {"_app_not_checked", "not checked"},
        {"_app_selected", "checked"},
        {"_app_unselected", "not checked"},
        {"_app_unavailable", "unavailable"},
        {"_app_role_edit", "edit"},
        {"_app_role_password", "password edit"},
        {"_app_role_combo", "combo box"},
        {"_app_role_slider", "slider"},
        {"_app_role_spin", "spin box"},
        {"_app_role_check", "check box"},
        {"_app_role_button", "button"},
        {"_app_role_tree", "tree"},
        {"_app_role_menu_item", "menu item"},
        {"_app_role_submenu", "submenu"},
        {"_app_role_dialog", "dialog"},
        {"_app_role_window", "window"},
        {"_app_role_menu", "menu"},
    };
    const auto found = words.find(key);
    return found == words.end() ? key : found->second;
}

// By default the monitor speaks with our own voice and no screen reader reads
// the screen; mode 1 hands the texts to the screen reader.
struct Monitor {
    explicit Monitor(int mode = 3)
        : r(true, mode)
    { }
    Readers r;
    ManualClock clock;
    TAppMonitor monitor{*r.sr, lang, nullptr, clock};
    void readerReads(bool on)
    {
        monitor.setReaderRunning([on] { return on; });
    }

    std::vector<std::string> spoken() const
    {
        std::vector<std::string> texts = r.spoken();
        for (const auto& e : r.own.events())
            if (e.kind == Event::Speak)
                texts.push_back(e.text);
        return texts;
    }
    std::vector<std::string> after(const std::function<void()>& action)
    {
        const auto before = spoken().size();
        action();
        r.sr->waitIdle();
        auto all = spoken();
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    }
    std::vector<std::string> focus(QWidget* w)
    {
        return after([&] { monitor.ActiveControlChange(w); });
    }
};

using Texts = std::vector<std::string>;

TEST(AppMonitor, EditsSpeakTheirHintOrTheirLabel)
{
    Monitor m;
    m.readerReads(true);
    QWidget form;
    auto* hinted = new QLineEdit(&form);
    hinted->setToolTip("Your name");
    auto* label = new QLabel("&Password", &form);
    auto* labelled = new QLineEdit(&form);
    label->setBuddy(labelled);
    auto* hintAndLabel = new QLineEdit(&form);
    hintAndLabel->setToolTip("The hint wins");
    (new QLabel("ignored", &form))->setBuddy(hintAndLabel);
    QWidget other;
    auto* farLabel = new QLabel("Far away", &other);
    auto* unlabelled = new QLineEdit(&form);
    farLabel->setBuddy(unlabelled); // a label in another parent is not found

    // A reader reads the label as the field's name by itself; it does not read the hint.
    hinted->setAccessibleName("Name");
    labelled->setAccessibleName("Secret");
    EXPECT_EQ(m.focus(hinted), Texts{"Your name"});
    EXPECT_EQ(m.focus(labelled), Texts{"Password"});
    EXPECT_EQ(m.focus(hintAndLabel), Texts{"The hint wins"});
    EXPECT_EQ(m.focus(unlabelled), Texts{});
}

// A screen reader reads a field's accessible name; the monitor does not say
// it again, only a hint the name does not carry.
TEST(AppMonitor, WithAScreenReaderFieldsAreNotAnnouncedTwice)
{
    Monitor m{1};
    bool readerRuns = true;
    m.monitor.setReaderRunning([&readerRuns] { return readerRuns; });
    QWidget form;
    auto* hinted = new QLineEdit(&form);
    hinted->setToolTip("Your name");
    auto* label = new QLabel("&Password", &form);
    auto* labelled = new QLineEdit(&form);
    label->setBuddy(labelled);
    auto* named = new QLineEdit(&form);
    named->setAccessibleName("Nickname");
    named->setToolTip("As your friends see it");
    auto* combo = new QComboBox(&form);
    (new QLabel("Language:", &form))->setBuddy(combo);

    EXPECT_EQ(m.focus(hinted), Texts{});
    EXPECT_EQ(m.focus(labelled), Texts{});
    EXPECT_EQ(m.focus(combo), Texts{});
    EXPECT_EQ(m.focus(named), Texts{"As your friends see it"});
    readerRuns = false; // nobody reads the names: the monitor says them, with role and value
    EXPECT_EQ(m.focus(hinted), Texts{"Your name, edit"});
    EXPECT_EQ(m.focus(combo), Texts{"Language:, combo box"});
}

// The reader does not hear a combo box change its item: the monitor says the
// new item while the combo box has the focus, and no longer once it left.
TEST(AppMonitor, AFocusedComboBoxSaysItsNewItem)
{
    for (int mode : {1, 3}) {
        Monitor m{mode};
        QWidget form;
        auto* combo = new QComboBox(&form);
        combo->addItems({"Jaws or NVDA", "Others", "Sapi5"});
        combo->setToolTip("Speech");
        auto* edit = new QLineEdit(&form);
        m.focus(combo);
        const auto before = m.spoken().size();
        combo->setCurrentIndex(1);
        m.r.sr->waitIdle();
        const Texts all = m.spoken();
        EXPECT_EQ(Texts(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), Texts{"Others"})
            << "mode " << mode;
        m.focus(edit);
        const auto after = m.spoken().size();
        combo->setCurrentIndex(2);
        m.r.sr->waitIdle();
        EXPECT_EQ(m.spoken().size(), after) << "mode " << mode;
    }
}

// "Save" is the glyph button's accessible name too: the reader says it, the monitor does not.
TEST(AppMonitor, ButtonsSpeakOnlyWhatTheReaderWouldMiss)
{
    Monitor m;
    m.readerReads(true);
    QWidget form;
    auto* dots = new QPushButton("...", &form);
    dots->setObjectName("browseButton");
    auto* ok = new QPushButton("OK", &form);
    QPixmap glyph(8, 8);
    glyph.fill(Qt::red);
    auto* save = new QPushButton(QIcon(glyph), "&Save", &form);
    auto* bare = new QPushButton(QIcon(glyph), "", &form);
    bare->setObjectName("glyphOnly");
    auto* board = new QWidget(&form);
    board->setToolTip("a board");
    TAppMonitor::setFocusKind(board, FocusKind::Grid);

    EXPECT_EQ(m.focus(dots), Texts{"browseButton"});
    EXPECT_EQ(m.focus(ok), Texts{});
    EXPECT_EQ(m.focus(save), Texts{});
    save->setAccessibleName("Store");
    EXPECT_EQ(m.focus(save), Texts{"Save"});
    EXPECT_EQ(m.focus(bare), Texts{"glyphOnly"});
    EXPECT_EQ(m.focus(board), Texts{});
}

TEST(AppMonitor, ScriptControlsReportTheirKind)
{
    Monitor m;
    QWidget form;
    auto* custom = new QWidget(&form);
    custom->setObjectName("scriptEdit");
    custom->setToolTip("Search");
    EXPECT_EQ(m.focus(custom), Texts{}); // unknown: left to the reader
    m.monitor.addKindResolver([](const QWidget* w) -> std::optional<FocusKind> {
        if (w->objectName() == "scriptEdit")
            return FocusKind::Edit;
        return std::nullopt;
    });
    EXPECT_EQ(m.focus(custom), Texts{"Search"});
}

struct TreeForm {
    QWidget form;
    QStandardItemModel model;
    QTreeView* tree = new QTreeView(&form);
    QLineEdit* edit = new QLineEdit(&form);
    int ownExpanded = 0;

    TreeForm()
    {
        auto* folder = new QStandardItem("Folder");
        for (const char* name : {"a", "b", "c"})
            folder->appendRow(new QStandardItem(name));
        model.appendRow(folder);
        model.appendRow(new QStandardItem("Leaf"));
        tree->setModel(&model);
        tree->setCurrentIndex(model.index(0, 0));
        edit->setToolTip("edit");
        QObject::connect(tree, &QTreeView::expanded, [this] { ++ownExpanded; });
    }
};

TEST(AppMonitor, TreeViewsSpeakTheExpandedState)
{
    Monitor m;
    TreeForm t;
    t.tree->setAccessibleName("Files");
    EXPECT_EQ(m.focus(t.tree), (Texts{"Files, tree", "Folder collapsed"}));
    EXPECT_TRUE(m.monitor.TreeHooked());
    t.tree->expand(t.model.index(0, 0));
    m.r.sr->waitIdle();
    EXPECT_EQ(m.spoken().back(), "Folder expanded, 3 items");
    EXPECT_EQ(t.ownExpanded, 1); // the tree's own handler still runs
    t.tree->setCurrentIndex(t.model.index(1, 0));
    m.r.sr->waitIdle();
    EXPECT_EQ(m.spoken().back(), "Leaf");

    // Leaving the tree unhooks it: its events speak no more.
    EXPECT_EQ(m.focus(t.edit), Texts{"edit, edit"});
    EXPECT_FALSE(m.monitor.TreeHooked());
    const auto count = m.spoken().size();
    t.tree->collapse(t.model.index(0, 0));
    t.tree->expand(t.model.index(0, 0));
    m.r.sr->waitIdle();
    EXPECT_EQ(m.spoken().size(), count);
    EXPECT_EQ(t.ownExpanded, 2);
}

// The player list left for a board (or for no control, as a page goes away)
// says nothing when another player leaves it: the board has the user.
TEST(AppMonitor, AListLeftForABoardOrForNoneSaysNoMore)
{
    Monitor m;
    TreeForm t;
    auto* board = new QWidget(&t.form);
    TAppMonitor::setFocusKind(board, FocusKind::Grid);
    for (QWidget* left : {board, static_cast<QWidget*>(nullptr)}) {
        t.tree->setCurrentIndex(t.model.index(0, 0));
        m.focus(t.tree);
        ASSERT_TRUE(m.monitor.TreeHooked());
        EXPECT_EQ(m.focus(left), Texts{});
        EXPECT_FALSE(m.monitor.TreeHooked());
        EXPECT_EQ(m.after([&] { t.model.removeRow(0); }), Texts{});
        t.model.insertRow(0, new QStandardItem("Folder"));
    }
}

// A list of players with check boxes: each row says its tick, and the tick
// the user changes under the focus is said with its new state.
TEST(AppMonitor, RowsWithCheckBoxesSayTheirTick)
{
    Monitor m;
    TreeForm t;
    for (const char* name : {"Alice", "Bob"}) {
        auto* row = new QStandardItem(name);
        row->setCheckable(true);
        row->setCheckState(name[0] == 'A' ? Qt::Checked : Qt::Unchecked);
        t.model.appendRow(row);
    }
    t.tree->setCurrentIndex(t.model.index(2, 0));
    EXPECT_EQ(m.focus(t.tree), (Texts{"tree", "Alice, checked"}));
    t.tree->setCurrentIndex(t.model.index(3, 0));
    m.r.sr->waitIdle();
    EXPECT_EQ(m.spoken().back(), "Bob, not checked");
    t.model.item(3)->setCheckState(Qt::Checked);
    m.r.sr->waitIdle();
    EXPECT_EQ(m.spoken().back(), "checked");
    // Unticked and ticked again: the last word is the tick.
    t.model.item(3)->setCheckState(Qt::Unchecked);
    t.model.item(3)->setCheckState(Qt::Checked);
    m.r.sr->waitIdle();
    EXPECT_EQ(m.spoken().back(), "checked");
    const auto count = m.spoken().size();
    t.model.item(3)->setText("Bob!"); // a new text is no tick
    m.r.sr->waitIdle();
    EXPECT_EQ(m.spoken().size(), count);

    // A screen reader reads the row and its tick itself, but not the tick's
    // change; a folder's state is still the monitor's to say.
    Monitor withReader{1};
    withReader.monitor.setReaderRunning([] { return true; });
    EXPECT_EQ(withReader.focus(t.tree), Texts{});
    t.model.item(3)->setCheckState(Qt::Unchecked);
    withReader.r.sr->waitIdle();
    EXPECT_EQ(withReader.spoken(), Texts{"not checked"});
    t.tree->setCurrentIndex(t.model.index(0, 0));
    withReader.r.sr->waitIdle();
    EXPECT_EQ(withReader.spoken(), (Texts{"not checked", "Folder collapsed"}));
}

TEST(AppMonitor, ATreeDestroyedWhileHookedIsReleasedSafely)
{
    Monitor m;
    auto t = std::make_unique<TreeForm>();
    m.focus(t->tree);
    ASSERT_TRUE(m.monitor.TreeHooked());
    t.reset();
    EXPECT_FALSE(m.monitor.TreeHooked());
    QLineEdit edit;
    edit.setToolTip("still fine");
    EXPECT_EQ(m.focus(&edit), Texts{"still fine, edit"});
}

TEST(AppMonitor, DelayedSpeechWaitsForTheTimerAndTheLastTextWins)
{
    Monitor m{1};
    m.r.sr->setDelayNextSpeech();
    m.r.sr->Speak("first", true);
    m.r.sr->setDelayNextSpeech();
    m.r.sr->Speak("second", true);
    EXPECT_TRUE(m.monitor.delayTimer().isActive());
    EXPECT_EQ(m.monitor.delayTimer().interval(), 10);
    m.r.sr->waitIdle();
    EXPECT_TRUE(m.spoken().empty());
    m.monitor.SpeechTimer(); // the timer's tick
    m.r.sr->waitIdle();
    EXPECT_FALSE(m.monitor.delayTimer().isActive());
    EXPECT_EQ(m.r.reader.events(), (std::vector<Event>{{Event::Speak, "second"}})); // and no interrupt
}

// A line (a text that does not interrupt: "You play white") is never replaced
// in the delay by a later text; an echo waiting there is.
TEST(AppMonitor, DelayedLinesAreAllSaidInOrder)
{
    Monitor m{1};
    const auto delayed = [&m](const char* text, bool interrupt) {
        m.r.sr->setDelayNextSpeech();
        m.r.sr->Speak(text, interrupt);
    };
    delayed("Alice", true);
    delayed("You play white", false);
    delayed("Game", true);
    delayed("Bob", false);
    delayed("Your turn", true);
    m.monitor.SpeechTimer();
    m.r.sr->waitIdle();
    EXPECT_EQ(m.spoken(), (Texts{"You play white", "Bob", "Your turn"}));
}

TEST(AppMonitor, FollowsTheApplicationsFocus)
{
    Monitor m;
    m.monitor.Start();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit;
    auto* second = new QLineEdit;
    second->setToolTip("Second field");
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    first->setFocus();
    QApplication::processEvents();
    second->setFocus();
    QApplication::processEvents();
    m.r.sr->waitIdle();
    // The first field's words may be cut by the second's: they interrupt.
    ASSERT_FALSE(m.spoken().empty());
    EXPECT_EQ(m.spoken().back(), "Second field, edit");
}

// Without a screen reader the monitor is the only one: every control that
// takes the focus is told by name, role word and value or state.
TEST(AppMonitor, WithoutAReaderEveryControlSaysNameRoleAndValue)
{
    Monitor m;
    QWidget form;
    const auto labelled = [&form](QWidget* w, const char* label) {
        (new QLabel(label, &form))->setBuddy(w);
        return w;
    };
    auto* name = new QLineEdit("Alice", &form);
    auto* password = new QLineEdit("secret", &form);
    password->setEchoMode(QLineEdit::Password);
    auto* combo = new QComboBox(&form);
    combo->addItems({"English", "Deutsch"});
    auto* slider = new QSlider(Qt::Horizontal, &form);
    slider->setValue(80);
    auto* spin = new QSpinBox(&form);
    spin->setValue(15);
    auto* remember = new QCheckBox("&Remember password", &form);
    remember->setChecked(true);
    auto* hide = new QCheckBox("Hide the table", &form);
    auto* ok = new QPushButton("OK", &form);
    auto* off = new QPushButton("Start", &form);
    off->setEnabled(false);
    struct Case {
        QWidget* control;
        Texts heard;
    } cases[] = {
        {labelled(name, "User name"), {"User name, edit, Alice"}},
        {labelled(password, "Password"), {"Password, password edit"}}, // never the password itself
        {labelled(combo, "Language:"), {"Language:, combo box, English"}},
        {labelled(slider, "Volume"), {"Volume, slider, 80"}},
        {labelled(spin, "Stones in the pile"), {"Stones in the pile, spin box, 15"}},
        {remember, {"Remember password, check box, checked"}},
        {hide, {"Hide the table, check box, not checked"}},
        {ok, {"OK, button"}},
        {off, {"Start, button, unavailable"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m.focus(c.control), c.heard);

    // A change while the control has the focus says the new state or value.
    m.focus(hide);
    EXPECT_EQ(m.after([&] { hide->setChecked(true); }), Texts{"checked"});
    m.focus(slider);
    EXPECT_EQ(m.after([&] { slider->setValue(60); }), Texts{"60"});
    m.focus(ok);
    EXPECT_EQ(m.after([&] { hide->setChecked(false); }), Texts{}) << "only the focused control is heard";

    // Entering another window says its title first.
    QDialog dialog;
    dialog.setWindowTitle("Leave the table?");
    auto* yes = new QPushButton("Yes", &dialog);
    EXPECT_EQ(m.focus(yes), Texts{"Leave the table?, dialog. Yes, button"});
    EXPECT_EQ(m.focus(new QPushButton("No", &dialog)), Texts{"No, button"});
}

TEST(AppMonitor, WithoutAReaderMenuEntriesAreTold)
{
    Monitor m;
    m.monitor.Start();
    QMenu menu;
    QAction* open = menu.addAction("&Open the demo dialog");
    QAction* sound = menu.addAction("Sounds");
    sound->setCheckable(true);
    sound->setChecked(true);
    QMenu* more = menu.addMenu("More");
    menu.setTitle("&Service");
    EXPECT_EQ(m.after([&] {
        menu.popup(QPoint(0, 0));
        QApplication::processEvents();
    }),
              Texts{"Service, menu"});
    EXPECT_EQ(m.after([&] { menu.setActiveAction(open); }), Texts{"Open the demo dialog, menu item"});
    EXPECT_EQ(m.after([&] { menu.setActiveAction(sound); }), Texts{"Sounds, menu item, checked"});
    // Highlighted, a submenu may open at once and say so itself, which cuts
    // its entry's line short when that was not yet spoken.
    const Texts submenu = m.after([&] { menu.setActiveAction(more->menuAction()); });
    ASSERT_FALSE(submenu.empty());
    EXPECT_TRUE(submenu.back() == "More, submenu" || submenu.back() == "More, menu")
        << ::testing::PrintToString(submenu);
    m.readerReads(true); // the reader reads menus by itself
    EXPECT_EQ(m.after([&] { menu.setActiveAction(open); }), Texts{});
    menu.hide();
}

// What the reader has just read by itself (the focused item, the active
// dialog's message) is not said again; asked for later, it is.
TEST(AppMonitor, WhatTheReaderReadsItselfIsNotSaidAgain)
{
    Monitor m{1};
    m.readerReads(true);
    QWidget window;
    auto* history = new QListWidget(&window);
    history->addItems({"Alice: hello", "Bob: hi"});
    history->setCurrentRow(1);
    window.setAccessibleDescription("You joined the table"); // a frame's: no reader reads it
    QDialog message;
    message.setAccessibleDescription("Wrong user name or password");
    auto* close = new QPushButton("Close", &message);
    struct Case {
        const char* name;
        QWidget* focus;
        const char* said;
        bool heard;
    } cases[] = {
        {"a list's current line: the reader may not read it", history, "Bob: hi", true},
        {"another line", history, "Alice: hello", true},
        {"a new line", history, "Eve: hey", true},
        {"a window's description", history, "You joined the table", true},
        {"the dialog's message", close, "Wrong user name or password", false},
        {"the focused button", close, "Close", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.focus(c.focus);
        EXPECT_EQ(m.after([&] { m.r.sr->Speak(c.said, false); }).size(), c.heard ? 1u : 0u);
    }
    // A dialog's description that changes later is not read again by the reader.
    message.setAccessibleDescription("Connecting");
    EXPECT_EQ(m.after([&] { m.r.sr->Speak("Connecting", false); }), Texts{"Connecting"});
    // A few seconds later the reader has long finished: a repeat is said.
    m.clock.advance(std::chrono::seconds(4));
    EXPECT_EQ(m.after([&] { m.r.sr->Speak("Wrong user name or password", false); }),
              Texts{"Wrong user name or password"});
    m.readerReads(false); // our own voice: nothing is read by anyone else
    m.focus(close);
    EXPECT_EQ(m.after([&] { m.r.sr->Speak("Close", false); }), Texts{"Close"});
}

// A board speaks for itself; the reader reads it each time the focus comes to
// it, also when it read it before: what the board then says is not repeated.
TEST(AppMonitor, ABoardTheFocusComesBackToIsReadByTheReaderOnly)
{
    Monitor m{1};
    m.readerReads(true);
    QWidget window;
    auto* board = new QWidget(&window);
    board->setAccessibleName("Card table");
    TAppMonitor::setFocusKind(board, FocusKind::Grid);
    EXPECT_EQ(m.focus(board), Texts{});
    EXPECT_EQ(m.after([&] { m.r.sr->Speak("Card table", true); }), Texts{});
    // The window is left for another program and entered again later.
    m.focus(nullptr);
    m.clock.advance(std::chrono::seconds(10));
    EXPECT_EQ(m.focus(board), Texts{});
    EXPECT_EQ(m.after([&] { m.r.sr->Speak("Card table", true); }), Texts{});
}

} // namespace
} // namespace qv::test
