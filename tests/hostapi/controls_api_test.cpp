// Controls and messages as scripts meet them: a combo box's items as a
// TStrings and its selection, a password edit, the languages list, the
// identifier of a message box, focus while a box shows, and the client update.
#include "script_world.h"

#include "core/lang.h"
#include "core/resources.h"
#include "scripthost/controls/crosscontrols_lists.h"
#include "scripthost/controls/crosscontrols_text.h"

#include <QComboBox>
#include <QLineEdit>

namespace qv {
namespace {

// Copies the combo's item texts in order, so whole lists can be compared.
std::vector<std::string> texts(const QComboBox* combo)
{
    std::vector<std::string> out;
    for (int i = 0; i < combo->count(); ++i)
        out.push_back(combo->itemText(i).toStdString());
    return out;
}

// The main block runs once in SetUp and speaks intermediate values. The procedures above it are
// called later, one per test, to trigger list errors, message box identifiers and focus. kept
// holds the combo's Items so FreedItems can read them after the combo is freed.
constexpr const char* ListsScript = R"(var combo: TComboBox; ed: TEdit; kept: TStrings;
procedure Say(s: String); begin Speech.Text(s); end;
procedure ItemOutOfRange; begin Say(combo.Items[7]); end;
procedure ChangeLanguages; begin Lang.Items.Add('xx=Nowhere'); end;
procedure FreedItems; begin combo.Free; Say(kept[0]); end;
procedure Ask; begin Say(IntToStr(ShowMessage('one')) + ' ' + IntToStr(ShowMessage('two', ['ok']))); end;
procedure Focus; begin ed.SetFocus; end;
begin
  combo := TComboBox.Create(self, 'city');
  Say(IntToStr(combo.Add('Oslo')) + ' ' + IntToStr(combo.ItemIndex));
  combo.Add('Bergen');
  combo.Items.Add('Tromso');
  combo.Items.Insert(0, 'Alta');
  combo.Items.Delete(2);
  combo.Items[0] := 'Alta!';
  Say(IntToStr(combo.Items.Count) + ' ' + combo.Items[1] + ' ' + IntToStr(combo.ItemIndex));
  kept := combo.Items;
  ed := TEdit.Create(self, 'secret');
  ed.Password := True;
  ed.Text := 'abc';
  if ed.Password then Say('hidden');
  Say(IntToStr(Lang.Items.Count) + ' ' + Lang.Items[0]);
end.)";

struct ControlsApi : test::ScriptWorld {
    void SetUp() override
    {
        ScriptWorld::SetUp();
        // Two languages are set before the script runs, so Lang.Items reports Count 2 and first
        // entry "en=English".
        services.lang.Languages = {{"en", "English"}, {"ru", "Russian"}};
        window.show();
        runMain(ListsScript);
        std::vector<engine::Variant> args{engine::Variant("ready")};
        // Calling Say after the main block shows procedures stay callable, and makes "ready" the
        // last spoken text.
        ASSERT_TRUE(script().callProcedure("Say", args));
    }
};

TEST_F(ControlsApi, ComboItemsPasswordAndLanguages)
{
    auto* combo = qobject_cast<TComboBox*>(main->FindControlByName("city"));
    ASSERT_NE(combo, nullptr);
    // Traced: Oslo, Bergen, Tromso are added; Alta is inserted at 0, giving Alta, Oslo, Bergen,
    // Tromso; Delete(2) drops Bergen; then item 0 becomes "Alta!". So Count is 3, Items[1] is
    // Oslo, and the script spoke "3 Oslo -1".
    EXPECT_EQ(texts(combo->combo()), (std::vector<std::string>{"Alta!", "Oslo", "Tromso"}));
    // Nothing is chosen until the user or the script chooses.
    EXPECT_EQ(combo->combo()->currentIndex(), -1);
    auto* edit = qobject_cast<TEdit*>(main->FindControlByName("secret"));
    ASSERT_NE(edit, nullptr);
    // One asterisk per character of 'abc'.
    EXPECT_EQ(edit->edit()->displayText(), "***");
    EXPECT_TRUE(errors().empty()) << errors()[0];
    EXPECT_EQ(services.spoken(), (std::vector<std::string>{"0 -1", "3 Oslo -1", "hidden", "2 en=English", "ready"}));
}

TEST_F(ControlsApi, BadListUsesAreErrorsOfTheScript)
{
    struct Case {
        const char* procedure;
        const char* error; // part of the script's error message
    };
    // Each fragment is looked for in the script's error message when the call failed, and in the
    // reported errors, so either path passes.
    for (const Case& c : std::vector<Case>{{"ItemOutOfRange", "7"},
                                           {"ChangeLanguages", "The list of languages cannot be changed"},
                                           {"FreedItems", "freed"}}) {
        SCOPED_TRACE(c.procedure);
        host.windows.messages.clear();
        const bool ran = script().callProcedure(c.procedure, {});
        std::string text = ran ? std::string() : script().errorMessage();
        for (const std::string& e : errors())
            text += e;
        EXPECT_NE(text.find(c.error), std::string::npos) << text;
    }
    // The refused Add left the language list at its two entries.
    EXPECT_EQ(services.lang.Languages.size(), 2u);
}

TEST_F(ControlsApi, ShowMessageGivesTheBoxIdentifierAndFocusWaitsForTheBox)
{
    host.windows.messages.clear();
    ASSERT_TRUE(script().callProcedure("Ask", {}));
    // Each ShowMessage returns its box's identifier; the two calls give 1 and 2, spoken as "1 2".
    EXPECT_EQ(services.spoken().back(), "1 2");

    // While a box shows, SetFocus adds no speech delay; with none showing, the same call adds one.
    host.windows.showing = true;
    ASSERT_TRUE(script().callProcedure("Focus", {}));
    EXPECT_EQ(host.speech.speechDelays, 0);
    host.windows.showing = false;
    ASSERT_TRUE(script().callProcedure("Focus", {}));
    EXPECT_EQ(host.speech.speechDelays, 1);
}

TEST_F(ControlsApi, TheUpdaterUpdatesTheClientThroughTheSession)
{
    // The built-in updater is saved so it can be put back after the replacement has run.
    const std::optional<std::string> original = FindResource("QVS", "updater");
    AddResource("QVS", "updater", test::compiledBuiltIn(R"(
begin
  if self.UpdateClient then Speech.Text('installing');
end.)"));
    services.updateAnnounced = true;
    host.session.online = false;
    main->Start("updater", {});
    // The result is kept and the resource restored before any assertion, so a failing ASSERT does
    // not leave the replacement behind for later tests.
    const bool ran = pumpUntil(*main, InterfaceState::Executed);
    AddResource("QVS", "updater", original.value_or(std::string()));
    ASSERT_TRUE(ran);
    EXPECT_EQ(services.updates, 1);
    EXPECT_EQ(services.spoken().back(), "installing");
}

} // namespace
} // namespace qv
