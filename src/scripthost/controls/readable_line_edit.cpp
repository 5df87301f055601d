#include "scripthost/controls/readable_line_edit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>

#include <algorithm>
#include <utility>

namespace qv {

namespace {

constexpr char ReadableProperty[] = "qvReadableLineEdit";

class ReadableLineEdit final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ReadableLineEdit(QLineEdit* edit)
        : QAccessibleWidget(edit, QAccessible::EditableText)
    { }

    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return shown();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = !edit()->isReadOnly();
        s.readOnly = edit()->isReadOnly();
        s.selectableText = true;
        s.passwordEdit = edit()->echoMode() != QLineEdit::Normal;
        return s;
    }

    // What the field shows; a password shows none of its characters, even
    // while it is edited.
    QString shown() const
    {
        switch (edit()->echoMode()) {
        case QLineEdit::Normal:
            return edit()->text();
        case QLineEdit::NoEcho:
            return {};
        default:
            return QString(edit()->text().size(), QLatin1Char('*'));
        }
    }

    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        if (index == 0 && edit()->hasSelectedText()) {
            *start = edit()->selectionStart();
            *end = *start + static_cast<int>(edit()->selectedText().size());
        }
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override { edit()->deselect(); }
    void setSelection(int, int start, int end) override { edit()->setSelection(start, end - start); }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    QString text(int start, int end) const override
    {
        const QString all = shown();
        start = std::clamp(start, 0, static_cast<int>(all.size()));
        end = end < 0 ? static_cast<int>(all.size()) : std::clamp(end, start, static_cast<int>(all.size()));
        return all.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(shown().size()); }
    // The toolkit's own search for the unit at an offset never ends for a
    // word in a text without letters ("***") or at its end (where the caret
    // of a typed field is): the units of one line are found here.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        const auto [s, e] = unitAt(offset, type);
        return s > 0 ? take(unitAt(s - 1, type), start, end) : take({0, 0}, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        return take(unitAt(offset, type), start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        const auto [s, e] = unitAt(offset, type);
        const int count = characterCount();
        return e > s && e < count ? take(unitAt(e, type), start, end) : take({count, count}, start, end);
    }
    // The character (none at the end), the word with the blanks after it, or
    // the whole line at the offset.
    std::pair<int, int> unitAt(int offset, QAccessible::TextBoundaryType type) const
    {
        const QString all = shown();
        const int count = static_cast<int>(all.size());
        if (count == 0)
            return {0, 0};
        if (type == QAccessible::CharBoundary) // the end of the text is blank
            return offset >= count ? std::pair(count, count) : std::pair(std::max(offset, 0), std::max(offset, 0) + 1);
        offset = std::clamp(offset, 0, count - 1);
        if (type != QAccessible::WordBoundary)
            return {0, count};
        int s = offset;
        while (s > 0 && all[s].isSpace())
            --s;
        while (s > 0 && !all[s - 1].isSpace())
            --s;
        int e = offset;
        while (e < count && !all[e].isSpace())
            ++e;
        while (e < count && all[e].isSpace())
            ++e;
        return {s, e};
    }
    QString take(std::pair<int, int> unit, int* start, int* end) const
    {
        *start = unit.first;
        *end = unit.second;
        return shown().mid(unit.first, unit.second - unit.first);
    }
    QRect characterRect(int) const override { return rect(); }
    int offsetAtPoint(const QPoint&) const override { return edit()->cursorPosition(); }
    void scrollToSubstring(int, int) override { }
    QString attributes(int, int* start, int* end) const override
    {
        // One line, one run: no attributes from one end to the other.
        *start = 0;
        *end = characterCount();
        return {};
    }
};

QAccessibleInterface* readableFactory(const QString&, QObject* object)
{
    auto* edit = qobject_cast<QLineEdit*>(object);
    return edit && edit->property(ReadableProperty).toBool() ? new ReadableLineEdit(edit) : nullptr;
}

} // namespace

void MakeLineEditReadable(QLineEdit& edit)
{
    // Qt keeps one list of factories for the process; ours answers only for
    // the fields marked here.
    static const bool installed = [] {
        QAccessible::installFactory(readableFactory);
        return true;
    }();
    (void)installed;
    edit.setProperty(ReadableProperty, true);
    // A plain accessible object may already be cached for the field.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&edit))
        if (!dynamic_cast<ReadableLineEdit*>(made))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace qv
