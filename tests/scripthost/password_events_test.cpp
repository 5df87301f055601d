// A password field tells the accessibility bus only its mask: a screen reader
// that echoes inserted or deleted text, or reads the field, hears no letter.
#include "fakes/script_objects.h"

#include "scripthost/controls/crosscontrols_text.h"
#include "scripthost/controls/password_events.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace qv;
using namespace qv::test;

namespace {

struct Heard {
    QObject* object;
    QAccessible::Event type;
    QString text;
};

std::vector<Heard>* heard = nullptr;

// Stands for the bridge to the bus: what reaches it of every text change.
void busBridge(QAccessibleEvent* event)
{
    if (!heard)
        return;
    QString text;
    switch (event->type()) {
    case QAccessible::TextInserted:
        text = static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
        break;
    case QAccessible::TextRemoved:
        text = static_cast<QAccessibleTextRemoveEvent*>(event)->textRemoved();
        break;
    case QAccessible::TextUpdated:
        text = static_cast<QAccessibleTextUpdateEvent*>(event)->textRemoved() + QLatin1Char('|')
               + static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted();
        break;
    default:
        return;
    }
    heard->push_back({event->object(), event->type(), text});
}

class PasswordEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        before = QAccessible::installUpdateHandler(busBridge);
        heard = &events;
        host.window.resize(600, 400);
        root = host.adopt(std::make_unique<TSelf>(&host.window, &host));
        root->FillParent();
        root->setVisible(true);
    }
    void TearDown() override
    {
        heard = nullptr;
        QAccessible::installUpdateHandler(before);
    }
    std::vector<Heard> events;
    QAccessible::UpdateHandler before = nullptr;
    FakeHost host;
    TSelf* root = nullptr;
};

bool onlyMask(const QString& text)
{
    for (const QChar c : text)
        if (c != QLatin1Char('*') && c != QLatin1Char('|'))
            return false;
    return true;
}

// The toolkit's line edit reports each change with the real characters, as
// these events do (it sends them only while a bridge listens: the check over
// the bus and the one with Orca see them go out).
TEST_F(PasswordEvents, ATextEventOfAPasswordGoesOnMaskedAndAnyOtherAsItWas)
{
    auto* password = host.make<TEdit>(root, "pw", ControlLayout{}, "", &host);
    password->setPassword(true);
    auto* name = host.make<TEdit>(root, "name", ControlLayout{}, "", &host);
    QObject* pw = password->edit();

    QAccessibleTextInsertEvent typed(pw, 2, QStringLiteral("x"));
    typed.setCursorPosition(3);
    QAccessibleTextRemoveEvent deleted(pw, 0, QStringLiteral("xyz"));
    QAccessibleTextUpdateEvent replaced(pw, 0, QStringLiteral("xyz"), QStringLiteral("secret"));
    struct Case {
        QAccessibleEvent* event;
        const char* heard;
    };
    for (const Case& c : {Case{&typed, "*"}, Case{&deleted, "***"}, Case{&replaced, "***|******"}}) {
        events.clear();
        std::unique_ptr<QAccessibleEvent> masked = MaskedTextEvent(*c.event);
        ASSERT_NE(masked, nullptr);
        busBridge(masked.get());
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].object, pw);
        EXPECT_EQ(events[0].type, c.event->type());
        EXPECT_EQ(events[0].text, QString::fromLatin1(c.heard));
        EXPECT_EQ(static_cast<QAccessibleTextCursorEvent*>(masked.get())->cursorPosition(),
                  static_cast<QAccessibleTextCursorEvent*>(c.event)->cursorPosition());
    }
    EXPECT_EQ(static_cast<QAccessibleTextInsertEvent*>(MaskedTextEvent(typed).get())->changePosition(), 2);

    // A field showing its text, a caret move of the password, a password no
    // longer hidden: nothing to mask.
    QAccessibleTextInsertEvent plain(name->edit(), 0, QStringLiteral("ab"));
    EXPECT_EQ(MaskedTextEvent(plain), nullptr);
    QAccessibleTextCursorEvent caret(pw, 1);
    EXPECT_EQ(MaskedTextEvent(caret), nullptr);
    QAccessibleEvent focus(pw, QAccessible::Focus);
    EXPECT_EQ(MaskedTextEvent(focus), nullptr);
    password->setPassword(false);
    EXPECT_EQ(MaskedTextEvent(typed), nullptr);
    // Shown as nothing at all: nothing of it goes out.
    password->edit()->setEchoMode(QLineEdit::NoEcho);
    EXPECT_EQ(static_cast<QAccessibleTextInsertEvent*>(MaskedTextEvent(typed).get())->textInserted(), QString());
}

TEST_F(PasswordEvents, AReaderAskingThePasswordFieldGetsNoLetter)
{
    auto* password = host.make<TEdit>(root, "pw", ControlLayout{}, "", &host);
    password->setText("hunter two");
    password->setPassword(true);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(password->edit());
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->state().passwordEdit);
    EXPECT_EQ(a->role(), QAccessible::EditableText);
    EXPECT_TRUE(onlyMask(a->text(QAccessible::Value)));
    EXPECT_TRUE(onlyMask(a->text(QAccessible::Name)));
    QAccessibleTextInterface* text = a->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(onlyMask(text->text(0, text->characterCount())));
    password->edit()->selectAll();
    int start = 0;
    int end = 0;
    for (const auto boundary : {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::LineBoundary,
                                QAccessible::SentenceBoundary, QAccessible::ParagraphBoundary, QAccessible::NoBoundary})
        for (int offset = 0; offset <= 10; ++offset) {
            EXPECT_TRUE(onlyMask(text->textAtOffset(offset, boundary, &start, &end)));
            EXPECT_TRUE(onlyMask(text->textBeforeOffset(offset, boundary, &start, &end)));
            EXPECT_TRUE(onlyMask(text->textAfterOffset(offset, boundary, &start, &end)));
        }
}

QAccessible::UpdateHandler installedHandler()
{
    const QAccessible::UpdateHandler now = QAccessible::installUpdateHandler(nullptr);
    QAccessible::installUpdateHandler(now);
    return now;
}

// A password field of a form being built (hidden) tells nothing of its text.
// Told, a reader that took the change late, once the field had the focus,
// made the field its focus silently, and the focus that followed went unread.
TEST_F(PasswordEvents, AHiddenPasswordFieldTellsNothingOfItsText)
{
    host.window.show();
    auto* password = host.make<TEdit>(root, "pw", ControlLayout{}, "", &host);
    password->setPassword(true);
    auto* name = host.make<TEdit>(root, "name", ControlLayout{}, "", &host);
    // What the toolkit's line edit sends while a bridge listens, through the
    // handler now installed.
    const QAccessible::UpdateHandler tell = installedHandler();
    QAccessibleTextUpdateEvent emptied(password->edit(), 0, QStringLiteral("password"), QString());
    QAccessibleTextCursorEvent caret(password->edit(), 0);
    QAccessibleTextInsertEvent named(name->edit(), 0, QStringLiteral("bob"));
    root->setVisible(false);
    tell(&emptied);
    tell(&caret);
    tell(&named);
    ASSERT_EQ(events.size(), 1u) << "a field showing its text is told as before";
    EXPECT_EQ(events[0].object, name->edit());

    events.clear();
    root->setVisible(true);
    tell(&emptied);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text, QStringLiteral("********|"));
}

TEST_F(PasswordEvents, TheBridgeIsAsBeforeOnceNoPasswordFieldIsLeft)
{
    {
        FakeHost other;
        TSelf* form = other.adopt(std::make_unique<TSelf>(&other.window, &other));
        other.make<TEdit>(form, "pw", ControlLayout{}, "", &other)->setPassword(true);
        other.make<TEdit>(form, "pw2", ControlLayout{}, "", &other)->setPassword(true);
        EXPECT_NE(installedHandler(), busBridge);
    }
    EXPECT_EQ(installedHandler(), busBridge);
}

} // namespace
