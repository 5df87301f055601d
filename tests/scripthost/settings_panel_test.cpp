// The settings rows of a configuration section: which rows are built, how
// they chain below each other across sections, what each control writes, and
// the captions they take.
#include "fakes/script_objects.h"

#include "core/config_manager.h"
#include "core/init_params.h"
#include "core/lang.h"
#include "scripthost/controls/crosscontrols_basic.h"
#include "scripthost/controls/crosscontrols_lists.h"
#include "scripthost/controls/crosscontrols_text.h"
#include "scripthost/controls/settings_panel.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace qv {
namespace {

// The fixture marks the host initialized and builds a root panel that fills the window. chain
// outlives each build call, so a later section can continue below the rows of an earlier one.
struct SettingsPanelTest : ::testing::Test {
    test::FakeHost host;
    TConfigManager config{"game"};
    TSelf* root = nullptr;
    SettingsChain chain;

    void SetUp() override
    {
        host.isInitialized = true;
        host.window.resize(600, 400);
        root = host.adopt(std::make_unique<TSelf>(&host.window, &host));
        root->FillParent();
        root->setVisible(true);
    }
    // With first set to true, the section's first row has no anchor. With false, the rows continue
    // below chain.last, left there by the previous call.
    void build(TConfigSection& section, bool first) { BuildSettingsUI(section, *root, host, "test_0", first, chain); }
    // The controls built so far, in creation order, of one class.
    template <typename T>
    std::vector<T*> all()
    {
        std::vector<T*> found;
        for (auto& [key, object] : host.reg.entries)
            if (auto* typed = qobject_cast<T*>(object.get()); typed && typed->kind() != ControlKind::Self)
                found.push_back(typed);
        return found;
    }
};

// Six parameters give five rows. hidden_one is registered with false as its last argument and gets
// no row, and ratio's float row stays empty. The rows are sound, rounds, speed, bet and ratio.
TEST_F(SettingsPanelTest, RowsChainDownwardAcrossSections)
{
    TConfigSection& play = config.Sections("play");
    play.RegisterLocalParam("sound", cpBool, true, true);
    play.RegisterLocalParam("hidden_one", cpInt, 1, false);
    play.RegisterLocalParam("rounds", cpInt, 3, true);
    TConfigParam& speed = play.RegisterLocalParam("speed", cpEnum, 1, true);
    speed.addEnums({"slow", "fast"});
    TConfigSection& more = config.Sections("more");
    more.RegisterLocalParam("bet", cpUint, 10u, true);
    more.RegisterLocalParam("ratio", cpFloat, 0.5, true); // an empty row

    build(play, true);
    build(more, false);

    const auto rows = all<TPanel>();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0]->anchor(), nullptr);
    // Each row is anchored to the one before it, and its top is at or below the previous row's
    // bottom, including across the two sections.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->anchor(), rows[i - 1]) << i;
        EXPECT_GE(rows[i]->native()->y(), rows[i - 1]->native()->geometry().bottom()) << i;
    }
    EXPECT_EQ(rows[0]->native()->y(), 0);
    // The chain ends on the last row, so a further section would continue below it.
    EXPECT_EQ(chain.last, rows.back());

    // Names from the parameter and manager; captions through the language,
    // the parameter's own name when no key has a text.
    const auto boxes = all<TCheckBox>();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->GetName(), "_sound_config_game");
    EXPECT_TRUE(boxes[0]->checked());
    const auto labels = all<TLabel>();
    ASSERT_EQ(labels.size(), 3u);
    // Labels exist for rounds, speed and bet; the check box carries its own caption. bet's
    // controls are named with the _app_ prefix.
    EXPECT_EQ(labels[0]->GetName(), "_rounds_config_label_game");
    EXPECT_EQ(labels[1]->caption(), "speed");
    EXPECT_EQ(labels[2]->GetName(), "_app_bet_config_game");
    const auto edits = all<TEdit>();
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[0]->text(), "3");
    // The label points at its edit both as the control's focus target and as the QLabel buddy, so
    // a label mnemonic moves focus to the edit.
    EXPECT_EQ(labels[0]->focusControl(), edits[0]);
    EXPECT_EQ(labels[0]->label()->buddy(), edits[0]->native());
    const auto combos = all<TComboBox>();
    ASSERT_EQ(combos.size(), 1u);
    EXPECT_EQ(combos[0]->items(), (std::vector<std::string>{"slow", "fast"}));
    EXPECT_EQ(combos[0]->itemIndex(), 1);
    EXPECT_EQ(combos[0]->native()->accessibleName(), "speed"); // named after its label, not its item
    EXPECT_EQ(edits[0]->native()->accessibleName().toStdString(), labels[0]->caption());
    // The combo box sits to the right of its label, on the same top line.
    EXPECT_GE(combos[0]->native()->x(), labels[1]->native()->geometry().right());
    EXPECT_EQ(combos[0]->native()->y(), labels[1]->native()->y());
}

// Every control writes its parameter as soon as it changes, and each write fires OnChanged once.
// OnVisualization was set only on rounds, so it reports just the rounds edit.
TEST_F(SettingsPanelTest, EditingWritesTheParameterAtOnce)
{
    TConfigSection& play = config.Sections("play");
    TConfigParam& sound = play.RegisterLocalParam("sound", cpBool, true, true);
    TConfigParam& rounds = play.RegisterLocalParam("rounds", cpInt, 3, true);
    TConfigParam& speed = play.RegisterLocalParam("speed", cpEnum, 0, true);
    speed.addEnums({"slow", "fast"});
    std::vector<std::string> changed;
    for (TConfigParam* p : {&sound, &rounds, &speed})
        p->OnChanged = [&changed](TConfigParam& param, const TConfigValue&) { changed.push_back(param.Name); };
    std::vector<QObject*> visualized;
    rounds.OnVisualization = [&visualized](QObject* control) { visualized.push_back(control); };
    build(play, true);

    all<TCheckBox>()[0]->setChecked(false);
    EXPECT_FALSE(sound.AsBool());
    auto* edit = all<TEdit>()[0];
    EXPECT_EQ(visualized, std::vector<QObject*>{edit});
    struct Typed {
        const char* text;
        std::int32_t value;
    };
    // "25" and "-4" are written as they are. Text that is not a number, here "x" and "", writes 3,
    // the registered value. Each of these still counts as a change.
    for (const Typed& t : {Typed{"25", 25}, Typed{"x", 3}, Typed{"-4", -4}, Typed{"", 3}}) {
        static_cast<QLineEdit*>(edit->native())->setText(QString::fromUtf8(t.text));
        EXPECT_EQ(rounds.AsInt(), t.value) << t.text;
    }
    auto* combo = all<TComboBox>()[0];
    combo->combo()->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, which Qt sends on user choice, so the test
    // emits it to reach the parameter.
    emit combo->combo()->activated(1);
    EXPECT_EQ(speed.AsInt(), 1);
    // One change for sound, one for each of the four texts, and one for speed, in that order.
    EXPECT_EQ(changed, (std::vector<std::string>{"sound", "rounds", "rounds", "rounds", "rounds", "speed"}));
    EXPECT_TRUE(host.errors.empty());
}

// Tab into a number selects it whole, as into any line edit, so that the
// number typed replaces it; the keys after that move the caret as usual. A
// screen reader reads the field as its name, its role and its whole value.
TEST_F(SettingsPanelTest, TabIntoANumberSelectsItAndTypingReplacesIt)
{
    // The "_"-prefixed keys give both the visible captions and, as checked below, the field's
    // accessible name.
    host.captions = {{"_stones", "Stones in the pile"}, {"_rounds", "Rounds"}};
    TConfigSection& play = config.Sections("play");
    TConfigParam& pile = play.RegisterLocalParam("stones", cpInt, 15, true);
    TConfigParam& most = play.RegisterLocalParam("rounds", cpInt, 3, true);
    build(play, true);
    host.window.show();
    // Focus changes and Tab handling need an active window, so the test waits until it is active.
    QApplication::setActiveWindow(&host.window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window));
    auto* stones = static_cast<QLineEdit*>(all<TEdit>()[0]->native());
    auto* rounds = static_cast<QLineEdit*>(all<TEdit>()[1]->native());
    stones->setFocus(Qt::OtherFocusReason);
    EXPECT_FALSE(stones->hasSelectedText()); // a click or a script leaves the caret where it is
    QTest::keyClick(stones, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), rounds);
    QCoreApplication::processEvents(); // selected once the focus is told
    EXPECT_EQ(rounds->selectedText(), QStringLiteral("3"));
    QTest::keyClicks(rounds, "4");
    // The selected "3" was replaced by the typed 4, not extended to 34.
    EXPECT_EQ(most.AsInt(), 4);
    QTest::keyClick(rounds, Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), stones);
    QCoreApplication::processEvents();
    EXPECT_EQ(stones->selectedText(), QStringLiteral("15"));
    // End clears the selection and puts the caret last, so typing 0 appends: 15 becomes 150.
    QTest::keyClick(stones, Qt::Key_End);
    QTest::keyClicks(stones, "0");
    EXPECT_EQ(pile.AsInt(), 150);
    // The text goes back to "15" before the accessibility checks, so the value and the run below
    // have a known length of 2.
    stones->setText("15");
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(stones);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Stones in the pile"));
    EXPECT_EQ(a->text(QAccessible::Value), QStringLiteral("15"));
    EXPECT_EQ(a->role(), QAccessible::EditableText);
    // The field's line is its whole value: one attribute run from end to end.
    QAccessibleTextInterface* text = a->textInterface();
    ASSERT_NE(text, nullptr);
    int start = -1, end = -1;
    // A single attribute run covering offsets 0 to 2 spans both characters of "15".
    text->attributes(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(0, 2));
    EXPECT_EQ(text->text(start, end), QStringLiteral("15"));
    EXPECT_EQ(text->textAtOffset(0, QAccessible::LineBoundary, &start, &end), QStringLiteral("15"));
}

// The edit to 7 is refused: the parameter keeps 3, and exactly one error is reported, and its text
// contains the parameter's name.
TEST_F(SettingsPanelTest, ReadOnlyParameterRefusesTheEditAndSaysSo)
{
    TConfigSection& play = config.Sections("play");
    TConfigParam& rounds = play.RegisterLocalParam("rounds", cpInt, 3, true);
    rounds.SetReadonly();
    build(play, true);
    static_cast<QLineEdit*>(all<TEdit>()[0]->native())->setText("7");
    EXPECT_EQ(rounds.AsInt(), 3);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("rounds"), std::string::npos) << host.errors[0];
}

// Lookup order: the bare name, then "_" plus the name, then "_app_" plus the name. When none of
// them has a text, the caption is the name itself.
TEST_F(SettingsPanelTest, CaptionIsTheFirstKeyWithAText)
{
    struct Case {
        std::map<std::string, std::string> captions;
        std::string expected;
    };
    const std::vector<Case> cases{
        {{{"speed", "Speed"}, {"_speed", "Pace"}}, "Speed"},
        {{{"_speed", "Pace"}, {"_app_speed", "Tempo"}}, "Pace"},
        {{{"_app_speed", "Tempo"}}, "Tempo"},
        {{}, "speed"},
    };
    for (const Case& c : cases) {
        host.captions = c.captions;
        EXPECT_EQ(SettingsLabelText("speed", host), c.expected);
    }
    // "bet" and "dont_show" keep the caption of their own keys.
    host.captions = {
        {"_app_bet", "Bet"}, {"_app_dont_show", "Do not show again"}, {"_bet", "other"}, {"_dont_show", "other"}};
    TConfigSection& s = config.Sections("s");
    s.RegisterLocalParam("bet", cpInt, 1, true);
    s.RegisterLocalParam("dont_show", cpBool, false, true);
    build(s, true);
    EXPECT_EQ(all<TLabel>()[0]->caption(), "Bet");
    EXPECT_EQ(all<TCheckBox>()[0]->caption(), "Do not show again");
    EXPECT_EQ(all<TCheckBox>()[0]->GetName(), "_app_dont_show_config_game");
}

// The program's own settings as rows: every setting shown in settings gets
// one, and choosing a sound device or recording input runs its handler.
TEST_F(SettingsPanelTest, ProgramSettingsSwitchTheAudioDevices)
{
    TLang lang("en");
    TInitDeviceLists devices;
    devices.OutputDevices = {"default", "Speakers"};
    devices.InputDevices = {"default", "Microphone", "Headset"};
    devices.InputSources = {"default", "Line in"};
    std::vector<std::string> switched;
    // Each handler records its prefix and the index the parameter holds at the time of the change.
    const auto record = [&switched](const char* what) {
        return [&switched, what](TConfigParam& p, const TConfigValue&) {
            switched.push_back(what + std::to_string(p.AsInt()));
        };
    };
    TInitHandlers handlers;
    handlers.AudioDeviceOut = record("out ");
    handlers.AudioDeviceIn = record("in ");
    handlers.AudioChannelIn = record("input ");
    TConfigManager app("app");
    // Registers the program's init section, with the given device lists as the choices and the
    // handlers run on change.
    RegisterInitParams(app, lang, "en", devices, handlers);
    build(app.Sections("init"), true);

    std::vector<std::string> names;
    // Panels and labels are left out, so the list holds one input control per row, in creation
    // order.
    for (TControl* c : all<TControl>())
        if (c->kind() != ControlKind::Panel && c->kind() != ControlKind::Label)
            names.push_back(c->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"_language_config_app", "_tgame_hidden_config_app",
                                               "_speech_mode_config_app", "_specmode_vibrate_config_app",
                                               "_specmode_help_config_app", "_specmode_speech_config_app",
                                               "_specmode_click_config_app", "_audiodevice_out_config_app",
                                               "_audiodevice_in_config_app", "_audiochannel_in_config_app"}));
    const auto choose = [&](const char* name, int index) {
        for (TComboBox* combo : all<TComboBox>())
            if (combo->GetName() == name) {
                // The input device list has three entries; the output device and input source
                // lists have two each.
                EXPECT_EQ(combo->items().size(), name == std::string("_audiodevice_in_config_app") ? 3u : 2u);
                combo->combo()->setCurrentIndex(index);
                // As above, activated has to be emitted for the choice to reach the parameter and
                // run its handler.
                emit combo->combo()->activated(index);
            }
    };
    choose("_audiodevice_out_config_app", 1);
    choose("_audiodevice_in_config_app", 2);
    choose("_audiochannel_in_config_app", 1);
    EXPECT_EQ(switched, (std::vector<std::string>{"out 1", "in 2", "input 1"}));
}

} // namespace
} // namespace qv
