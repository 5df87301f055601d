#include "fakes/script_objects.h"

#include "scripthost/controls/accessible_name.h"
#include "scripthost/controls/crosscontrols_basic.h"
#include "scripthost/controls/crosscontrols_lists.h"
#include "scripthost/controls/crosscontrols_text.h"
#include "scripthost/controls/current_item_focus.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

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
    for (const Case& c : cases)
        EXPECT_EQ(ChooseAccessibleName(c.sources), c.name)
            << c.sources.label.toStdString() << "|" << c.sources.value.toStdString();
}

class FieldNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = host.adopt(std::make_unique<TSelf>(&host.window, &host));
        host.captions = {{"_app_username", "User name"},
                         {"_app_mode", "Mode"},
                         {"_app_login", "&Login"},
                         {"_app_selected", "<checked>"},
                         {"_app_unselected", "<not checked>"}};
    }
    static QString nameOf(const TControl* c) { return c->native()->accessibleName(); }
    FakeHost host;
    TSelf* root = nullptr;
};

TEST_F(FieldNames, EditIsNamedByItsKeyTextOnceItShowsSomethingElse)
{
    auto* edit = host.make<TEdit>(root, "_app_username~form", ControlLayout{}, "", &host);
    edit->setHint("Type your name");
    EXPECT_EQ(edit->text(), "User name"); // an edit starts with its caption as text
    EXPECT_EQ(nameOf(edit), "Type your name");
    edit->setText("");
    EXPECT_EQ(nameOf(edit), "User name");
    edit->edit()->insert("bob"); // typed by the user
    EXPECT_EQ(nameOf(edit), "User name");
    EXPECT_EQ(edit->native()->accessibleDescription(), "Type your name");
    // A key without a language text is no name: the hint names the field.
    auto* password = host.make<TEdit>(root, "password", ControlLayout{}, "", &host);
    password->setText("");
    EXPECT_EQ(nameOf(password), "");
    password->setHint("Password");
    EXPECT_EQ(nameOf(password), "Password");
}

TEST_F(FieldNames, LabelFocusingTheFieldNamesItAndFollowsItsCaptionAndMoves)
{
    auto* combo = host.make<TComboBox>(root, "_app_mode~x", ControlLayout{}, "", &host);
    combo->Add("Fast");
    combo->Add("Slow");
    combo->setItemIndex(1);
    EXPECT_EQ(nameOf(combo), "Mode"); // not its current item
    auto* edit = host.make<TEdit>(root, "nick", ControlLayout{}, "", &host);
    auto* label = host.make<TLabel>(root, "_app_login", LabelLayout, &host);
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
    auto* list = host.make<TListView>(root, "_app_friends", ControlLayout{}, "", &host);
    list->Add({"ann"});
    list->setItemIndex(0);
    EXPECT_EQ(nameOf(list), "Friends");
    auto* memo = host.make<TMemo>(root, "_app_username~notes", ControlLayout{}, "", &host);
    memo->setText("hello");
    EXPECT_EQ(nameOf(memo), "User name");
    auto* button = host.make<TButton>(root, "_app_login", ControlLayout{}, "", &host);
    auto* label = host.make<TLabel>(root, "_app_mode", LabelLayout, &host);
    label->setFocusControl(button);
    EXPECT_EQ(nameOf(button), "Login");
}

// What a screen reader gets over the accessibility interface: the toolkit's own
// combo box gives its item as its name; ours gives the field's name and the
// item as value and text.
TEST_F(FieldNames, ComboBoxTellsReadersItsNameAndItsItemApart)
{
    auto* combo = host.make<TComboBox>(root, "_app_mode~x", ControlLayout{}, "", &host);
    combo->Add("Fast");
    combo->Add("Slow");
    combo->setItemIndex(1);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(combo->native());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::ComboBox);
    EXPECT_EQ(a->text(QAccessible::Name), "Mode");
    EXPECT_EQ(a->text(QAccessible::Value), "Slow");
    QAccessibleTextInterface* text = a->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), "Slow");
    ASSERT_EQ(a->childCount(), 1);
    EXPECT_EQ(a->child(0)->object(), combo->combo()->view());
    EXPECT_EQ(a->indexOfChild(a->child(0)), 0);

    auto* label = host.make<TLabel>(root, "_app_login", LabelLayout, &host);
    label->setFocusControl(combo);
    combo->setItemIndex(0);
    EXPECT_EQ(a->text(QAccessible::Name), "Login");
    EXPECT_EQ(text->text(0, text->characterCount()), "Fast");
    combo->setItemIndex(-1);
    EXPECT_EQ(a->text(QAccessible::Value), "");
    EXPECT_EQ(text->characterCount(), 0);
}

// The same rule for a toolkit combo box that no script made (as the focus log
// names what took the focus): its label, else its hint, never its item.
TEST(FieldName, ToolkitComboBoxIsNamedByItsLabelOrHintNotItsItem)
{
    QWidget form;
    auto* combo = new QComboBox(&form);
    combo->addItems({"English", "Russian"});
    EXPECT_EQ(FieldName(combo), "");
    combo->setToolTip("Language of the program");
    EXPECT_EQ(FieldName(combo), "Language of the program");
    auto* label = new QLabel("&Language", &form);
    label->setBuddy(combo);
    EXPECT_EQ(FieldName(combo), "Language");
    combo->setAccessibleName("Interface language");
    EXPECT_EQ(FieldName(combo), "Interface language");
}

} // namespace

// A list with check boxes tells readers each row's tick, and the tick that
// changes is told for its own row (the toolkit sends no such change).
TEST_F(FieldNames, ListViewRowsCarryTheirTickForReaders)
{
    auto* list = host.make<TListView>(root, "_app_friends", ControlLayout{}, "", &host);
    list->setCheckboxes(true);
    list->Add({"ann"});
    list->Add({"bob"});
    list->setChecked(0, true);
    host.window.show();
    list->list()->doItemsLayout(); // a tree finds its rows for readers once laid out
    const QAbstractItemModel* model = list->list()->model();
    for (const auto& [row, checked] : {std::pair{0, true}, std::pair{1, false}}) {
        QAccessibleInterface* cell = ItemCell(list->list(), model->index(row, 0));
        ASSERT_NE(cell, nullptr);
        // Readers read a row's tick only with its name.
        EXPECT_EQ(cell->text(QAccessible::Name), row == 0 ? "ann, <checked>" : "bob, <not checked>");
        EXPECT_TRUE(cell->state().checkable);
        EXPECT_EQ(bool(cell->state().checked), checked) << row;
    }
    list->setChecked(1, true);
    EXPECT_TRUE(ItemCell(list->list(), model->index(1, 0))->state().checked);
    EXPECT_EQ(ItemCell(list->list(), model->index(1, 0))->text(QAccessible::Name), "bob, <checked>");
    EXPECT_EQ(list->item(1), "bob");
    list->setCheckboxes(false);
    EXPECT_EQ(ItemCell(list->list(), model->index(1, 0))->text(QAccessible::Name), "bob");
}
