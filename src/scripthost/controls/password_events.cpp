#include "scripthost/controls/password_events.h"

#include <QAccessible>
#include <QLineEdit>

namespace qv {

namespace {

constexpr char GuardedProperty[] = "qvPasswordOffTheBus";

QAccessible::UpdateHandler previousHandler = nullptr;
int guardedFields = 0;

QString masked(const QLineEdit& edit, const QString& text)
{
    return edit.echoMode() == QLineEdit::NoEcho ? QString() : QString(text.size(), QLatin1Char('*'));
}

void maskPasswords(QAccessibleEvent* event);

void passOn(QAccessibleEvent* event)
{
    if (previousHandler) {
        previousHandler(event);
        return;
    }
    // The table's own model change was applied before this handler ran; a
    // second round through updateAccessibility would apply it twice. This
    // toolkit's bridge sends nothing for it.
    if (event->type() == QAccessible::TableModelChanged)
        return;
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(maskPasswords);
}

std::unique_ptr<QAccessibleEvent> maskedEvent(QAccessibleEvent* event, const QLineEdit& edit)
{
    QObject* object = event->object();
    switch (event->type()) {
    case QAccessible::TextInserted: {
        auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
        auto m =
            std::make_unique<QAccessibleTextInsertEvent>(object, e->changePosition(), masked(edit, e->textInserted()));
        m->setCursorPosition(e->cursorPosition());
        return m;
    }
    case QAccessible::TextRemoved: {
        auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
        auto m =
            std::make_unique<QAccessibleTextRemoveEvent>(object, e->changePosition(), masked(edit, e->textRemoved()));
        m->setCursorPosition(e->cursorPosition());
        return m;
    }
    case QAccessible::TextUpdated: {
        auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
        auto m = std::make_unique<QAccessibleTextUpdateEvent>(
            object, e->changePosition(), masked(edit, e->textRemoved()), masked(edit, e->textInserted()));
        m->setCursorPosition(e->cursorPosition());
        return m;
    }
    default:
        return nullptr;
    }
}

// A text or caret event of a password field nobody can see: the form it
// belongs to is being built. A reader that takes such an event late, once the
// field has the focus, makes the field its own focus without a word, and then
// takes the focus event for no change: the field is never read.
bool unseenFieldEvent(const QAccessibleEvent& event)
{
    switch (event.type()) {
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
        break;
    default:
        return false;
    }
    const auto* edit = qobject_cast<const QLineEdit*>(event.object());
    return edit && edit->echoMode() != QLineEdit::Normal && !edit->isVisible();
}

void maskPasswords(QAccessibleEvent* event)
{
    if (unseenFieldEvent(*event))
        return;
    if (std::unique_ptr<QAccessibleEvent> m = MaskedTextEvent(*event))
        passOn(m.get());
    else
        passOn(event);
}

void fieldGone()
{
    if (--guardedFields > 0)
        return;
    // Back to how it was; a handler installed after ours stays.
    const QAccessible::UpdateHandler current = QAccessible::installUpdateHandler(previousHandler);
    if (current != maskPasswords)
        QAccessible::installUpdateHandler(current);
    previousHandler = nullptr;
}

} // namespace

std::unique_ptr<QAccessibleEvent> MaskedTextEvent(QAccessibleEvent& event)
{
    const auto* edit = qobject_cast<const QLineEdit*>(event.object());
    if (!edit || edit->echoMode() == QLineEdit::Normal)
        return nullptr;
    return maskedEvent(&event, *edit);
}

void KeepPasswordOffTheBus(QLineEdit& edit)
{
    if (edit.property(GuardedProperty).toBool())
        return;
    edit.setProperty(GuardedProperty, true);
    if (guardedFields++ == 0)
        previousHandler = QAccessible::installUpdateHandler(maskPasswords);
    QObject::connect(&edit, &QObject::destroyed, [] { fieldGone(); });
}

} // namespace qv
