/*
 * Speaks what the user types into editable text fields. An application-wide event filter catches a
 * printable key press on the focused field and records the field's text and selection. It then
 * queues sayTyped, which runs after the field has handled the key. TypedText compares the recorded
 * state with the field's new text to find what was inserted. Only one key is tracked at a time:
 * m_field stays set from the key press until the queued call clears it.
 */
#include "app/typed_echo.h"

#include "core/funcs_text.h"
#include "core/guarded_call.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>
#include <optional>

namespace qv {

namespace {

// The text of a field the user types into and its selection or caret, or
// nothing for any other widget.
std::optional<BeforeKey> typedInto(const QWidget& widget)
{
    // For a line edit, the selection gives the start and the replaced length. Without a selection,
    // the caret is used and nothing is replaced.
    if (const auto* line = qobject_cast<const QLineEdit*>(&widget)) {
        if (line->isReadOnly())
            return std::nullopt;
        if (line->hasSelectedText())
            return BeforeKey{line->text(), line->selectionStart(), line->selectedText().size()};
        return BeforeKey{line->text(), line->cursorPosition(), 0};
    }
    const auto fromCursor = [](const QString& text, const QTextCursor& cursor) {
        // QTextCursor gives the selection's start and end in order, whichever way the user
        // selected. With no selection, both are the caret, so the replaced length is 0.
        return BeforeKey{text, cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
    };
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(&widget))
        return plain->isReadOnly() ? std::nullopt
                                   : std::optional(fromCursor(plain->toPlainText(), plain->textCursor()));
    if (const auto* rich = qobject_cast<const QTextEdit*>(&widget))
        return rich->isReadOnly() ? std::nullopt : std::optional(fromCursor(rich->toPlainText(), rich->textCursor()));
    // Any other widget, such as a read-only field or a button, has no typed text to report.
    return std::nullopt;
}

bool showsMask(const QWidget& field)
{
    const auto* line = qobject_cast<const QLineEdit*>(&field);
    // Password, no-echo and password-on-edit line edits are masked, and their characters are not
    // spoken.
    return line && line->echoMode() != QLineEdit::Normal;
}

class TypedEcho final : public QObject {
public:
    TypedEcho(QObject* context, std::function<void(const std::string&)> speak, std::function<bool()> readerRuns,
              std::function<std::string()> spaceWord)
        : QObject(context)
        , m_speak(std::move(speak))
        , m_readerRuns(std::move(readerRuns))
        , m_spaceWord(std::move(spaceWord))
    {
        // Installed on the application, so the filter sees key presses before the target widget.
        // It is parented to context and goes away with it.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A key that arrives while an earlier one still awaits its queued call is not echoed. A
        // key press passed on to a parent widget is also skipped, because only the focus widget
        // counts.
        if (event->type() != QEvent::KeyPress || m_field || watched != QApplication::focusWidget())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys with no printable text, and shortcuts made with Control, Alt or Meta, are left out.
        if (key->text().isEmpty() || !key->text().front().isPrint()
            || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false;
        auto* field = static_cast<QWidget*>(watched);
        std::optional<BeforeKey> before = typedInto(*field);
        if (!before || showsMask(*field) || (m_readerRuns && m_readerRuns()))
            return false;
        // What the key did is known once the field has handled it (a script
        // may change or swallow the key, a validator refuse it).
        m_field = field;
        m_before = std::move(*before);
        QMetaObject::invokeMethod(
            this, [this] { guardedCall("focus: TypedEcho", [this] { sayTyped(); }); }, Qt::QueuedConnection);
        // The filter always returns false, so the key always reaches the field.
        return false;
    }

private:
    void sayTyped()
    {
        // Clearing m_field first lets the next key be caught. The QPointer is null if the field
        // was destroyed before this queued call ran.
        const QPointer<QWidget> field = m_field;
        m_field = nullptr;
        if (!field)
            return;
        std::string typed = TypedText(*field, m_before);
        // Said as it is, a blank would be heard as silence: it would stop
        // the line being said and drop the queued ones.
        if (!typed.empty() && Trim(typed).empty())
            typed = m_spaceWord ? Trim(m_spaceWord()) : std::string();
        if (!typed.empty())
            m_speak(typed);
    }

    std::function<void(const std::string&)> m_speak;
    std::function<bool()> m_readerRuns;
    std::function<std::string()> m_spaceWord;
    QPointer<QWidget> m_field;
    BeforeKey m_before;
};

} // namespace

std::string TypedText(const QWidget& field, const BeforeKey& before)
{
    const std::optional<BeforeKey> now = typedInto(field);
    if (!now || showsMask(field))
        return {};
    const QString& after = now->text;
    // Where the key went: in place of the selection, or at the caret.
    const qsizetype start = std::clamp<qsizetype>(before.start, 0, before.text.size());
    const qsizetype replaced = std::clamp<qsizetype>(before.replaced, 0, before.text.size() - start);
    // Example: "abc" with the caret at 1, then "aXbc". This gives added = 4-3+0 = 1. The prefix
    // "a" matches, and "bc" equals "bc", so the result is "X". With "hello", "ell" selected and
    // "i" typed, the new text is "hio": added = 3-5+3 = 1, and the result is "i".
    const qsizetype added = after.size() - before.text.size() + replaced;
    if (added > 0 && QStringView(after).left(start) == QStringView(before.text).left(start)
        && QStringView(after).mid(start + added) == QStringView(before.text).mid(start + replaced))
        return after.mid(start, added).toStdString();
    // Elsewhere (a script moved or changed it): what differs.
    const qsizetype most = std::min(before.text.size(), after.size());
    qsizetype head = 0;
    while (head < most && before.text[head] == after[head])
        ++head;
    qsizetype tail = 0;
    // The tail is limited to most - head, so the prefix and suffix never overlap. Example: "abc"
    // becoming "abXc" gives head 2 and tail 1, so the result is "X".
    while (tail < most - head && before.text[before.text.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    // A deletion such as "abc" becoming "ac" gives head 1, tail 1 and a length of 0. The result is
    // empty, so nothing is spoken.
    return after.mid(head, after.size() - head - tail).toStdString();
}

void EchoTypedCharacters(QObject* context, std::function<void(const std::string&)> speak,
                         std::function<bool()> readerRuns, std::function<std::string()> spaceWord)
{
    // The context parent owns the echo object; this function keeps no pointer to it.
    new TypedEcho(context, std::move(speak), std::move(readerRuns), std::move(spaceWord));
}

} // namespace qv
