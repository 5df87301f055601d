// The focus log names what took the focus as a screen reader should: a field by
// its name, never by the value it shows.
#include "app/focus_log.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(FocusLog, FieldsAreLoggedByTheirNameNotTheirValue)
{
    QWidget window;
    window.setWindowTitle("Settings");
    auto* combo = new QComboBox(&window);
    combo->addItems({"English", "Russian"});
    auto* label = new QLabel("&Language:", &window);
    label->setBuddy(combo);
    auto* edit = new QLineEdit("bob", &window);
    edit->setToolTip("User name");
    EXPECT_EQ(qv::DescribeFocus(combo), "focus\tComboBox\tLanguage:\tSettings\t");
    EXPECT_EQ(qv::DescribeFocus(edit), "focus\tEditableText\tUser name\tSettings\t");
}

} // namespace
