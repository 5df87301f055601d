#include "fakes/script_objects.h"

#include "scripthost/controls/accessible_name.h"
#include "scripthost/controls/crosscontrols_basic.h"
#include "scripthost/controls/crosscontrols_lists.h"
#include "scripthost/controls/crosscontrols_text.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

TEST(AccessibleNames, LabelThenKeyTextUnlessShownThenHint)
{
    struct Case {
        AccessibleNameSources sources;
        QString name;
    };
    const std::vector<Case> cases{
        {{"Name", "User name", "bob", "Your name"}, "Name"},
        {{"", "User name", "bob", "Your name"}, "User name"},
        {{"", "User name", "", "Your name"}, "User name"},
        // The field still shows its caption: that is its value, not its name.
        {{"", "User name", "User name", "Your name"}, "Your name"},
        {{"  ", "", "bob", "Your name"}, "Your name"},
        {{"", "", "", ""}, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChooseAccessibleName(c.sources), c.name) << c.sources.label.toStdString() << "|"
                                                            << c.sources.value.toStdString();
}

class FieldNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = host.adopt(std::make_unique<TSelf>(&host.window, &host));
        host.captions = {{"_app_username", "User name"}, {"_app_mode", "Mode"}, {"_app_login", "&Login"}};
    }
    static QString nameOf(const TControl *c) { return c->native()->accessibleName(); }
    FakeHost host;
    TSelf *root = nullptr;
};

TEST_F(FieldNames, EditIsNamedByItsKeyTextOnceItShowsSomethingElse)
{
    auto *edit = host.make<TEdit>(root, "_app_username~form", ControlLayout{}, "", &host);
    edit->setHint("Type your name");
    EXPECT_EQ(edit->text(), "User name");  // an edit starts with its caption as text
    EXPECT_EQ(nameOf(edit), "Type your name");
    edit->setText("");
    EXPECT_EQ(nameOf(edit), "User name");
    edit->edit()->insert("bob");  // typed by the user
    EXPECT_EQ(nameOf(edit), "User name");
    EXPECT_EQ(edit->native()->accessibleDescription(), "Type your name");
    // A key without a language text is no name: the hint names the field.
    auto *password = host.make<TEdit>(root, "password", ControlLayout{}, "", &host);
    password->setText("");
    EXPECT_EQ(nameOf(password), "");
    password->setHint("Password");
    EXPECT_EQ(nameOf(password), "Password");
}

TEST_F(FieldNames, LabelFocusingTheFieldNamesItAndFollowsItsCaptionAndMoves)
{
    auto *combo = host.make<TComboBox>(root, "_app_mode~x", ControlLayout{}, "", &host);
    combo->Add("Fast");
    combo->Add("Slow");
    combo->setItemIndex(1);
    EXPECT_EQ(nameOf(combo), "Mode");  // not its current item
    auto *edit = host.make<TEdit>(root, "nick", ControlLayout{}, "", &host);
    auto *label = host.make<TLabel>(root, "_app_login", LabelLayout, &host);
    label->setFocusControl(combo);
    EXPECT_EQ(nameOf(combo), "Login");
    label->setCaption("Speed");
    EXPECT_EQ(nameOf(combo), "Speed");
    label->setFocusControl(edit);
    EXPECT_EQ(nameOf(combo), "Mode");
    EXPECT_EQ(nameOf(edit), "Speed");
    label->setFocusControl(nullptr);
    EXPECT_EQ(nameOf(edit), "");
    label->setFocusControl(edit);
    DisposeScriptObject(host.reg.take(label));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(nameOf(edit), "");
    // The value stays what the reader reads as the value.
    EXPECT_EQ(combo->combo()->currentText(), "Slow");
}

TEST_F(FieldNames, ListViewAndMemoAreNamedButButtonsKeepTheirCaption)
{
    host.captions["_app_friends"] = "Friends";
    auto *list = host.make<TListView>(root, "_app_friends", ControlLayout{}, "", &host);
    list->Add({"ann"});
    list->setItemIndex(0);
    EXPECT_EQ(nameOf(list), "Friends");
    auto *memo = host.make<TMemo>(root, "_app_username~notes", ControlLayout{}, "", &host);
    memo->setText("hello");
    EXPECT_EQ(nameOf(memo), "User name");
    auto *button = host.make<TButton>(root, "_app_login", ControlLayout{}, "", &host);
    auto *label = host.make<TLabel>(root, "_app_mode", LabelLayout, &host);
    label->setFocusControl(button);
    EXPECT_EQ(nameOf(button), "Login");
}

} // namespace
