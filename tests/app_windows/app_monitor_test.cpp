// The focus monitor on Qt's offscreen platform.
#include "app/app_monitor.h"
#include "support/speech_fakes.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace qv::test {
namespace {

std::string lang(const std::string& key)
{
    if (key == "_app_collapsed")
        return "collapsed";
    if (key == "_app_expanded_of")
        return "expanded, %d items";
    if (key == "_app_selected" || key == "_app_unselected")
        return key == "_app_selected" ? "checked" : "not checked";
    return key;
}

// By default the monitor speaks with our own voice; mode 1 hands the texts to
// the screen reader.
struct Monitor {
    explicit Monitor(int mode = 3)
        : r(true, mode)
    { }
    Readers r;
    TAppMonitor monitor{*r.sr, lang};

    std::vector<std::string> spoken() const
    {
        std::vector<std::string> texts = r.spoken();
        for (const auto& e : r.own.events())
            if (e.kind == Event::Speak)
                texts.push_back(e.text);
        return texts;
    }
    std::vector<std::string> focus(QWidget* w)
    {
        const auto before = spoken().size();
        monitor.ActiveControlChange(w);
        r.sr->waitIdle();
        auto all = spoken();
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    }
};

using Texts = std::vector<std::string>;

TEST(AppMonitor, EditsSpeakTheirHintOrTheirLabel)
{
    Monitor m;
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
    readerRuns = false; // nobody reads the names: the monitor says them
    EXPECT_EQ(m.focus(hinted), Texts{"Your name"});
    EXPECT_EQ(m.focus(combo), Texts{"Language:"});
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

TEST(AppMonitor, ButtonsSpeakOnlyWhatTheReaderWouldMiss)
{
    Monitor m;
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
    EXPECT_EQ(m.focus(t.tree), Texts{"Folder collapsed"});
    EXPECT_TRUE(m.monitor.TreeHooked());
    t.tree->expand(t.model.index(0, 0));
    m.r.sr->waitIdle();
    EXPECT_EQ(m.spoken().back(), "Folder expanded, 3 items");
    EXPECT_EQ(t.ownExpanded, 1); // the tree's own handler still runs
    t.tree->setCurrentIndex(t.model.index(1, 0));
    m.r.sr->waitIdle();
    EXPECT_EQ(m.spoken().back(), "Leaf");

    // Leaving the tree unhooks it: its events speak no more.
    EXPECT_EQ(m.focus(t.edit), Texts{"edit"});
    EXPECT_FALSE(m.monitor.TreeHooked());
    const auto count = m.spoken().size();
    t.tree->collapse(t.model.index(0, 0));
    t.tree->expand(t.model.index(0, 0));
    m.r.sr->waitIdle();
    EXPECT_EQ(m.spoken().size(), count);
    EXPECT_EQ(t.ownExpanded, 2);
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
    EXPECT_EQ(m.focus(t.tree), Texts{"Alice, checked"});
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
    EXPECT_EQ(m.focus(&edit), Texts{"still fine"});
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
    EXPECT_EQ(m.spoken(), Texts{"Second field"});
}

} // namespace
} // namespace qv::test
