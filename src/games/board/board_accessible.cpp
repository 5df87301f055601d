#include "games/board/board_accessible.h"

#include "games/board/board.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <array>

namespace qv {

namespace {

constexpr char BoardProperty[] = "qvBoard";

TBoard* boardOf(const QObject* widget)
{
    return widget ? qobject_cast<TBoard*>(widget->property(BoardProperty).value<QObject*>()) : nullptr;
}

// The focused region or the focused item of a board, as one accessible child.
// It follows the focus: its name is what the board announced last for it.
class BoardPartAccessible final : public QAccessibleInterface {
public:
    BoardPartAccessible(QWidget* widget, BoardPart part)
        : m_widget(widget)
        , m_part(part)
    { }

    bool present() const
    {
        TBoard* board = boardOf(m_widget);
        TBoardRegion* region = board ? board->focused() : nullptr;
        return region && (m_part == BoardPart::Region || region->focused());
    }
    bool isValid() const override { return m_widget && boardOf(m_widget); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_widget ? m_widget->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return m_widget ? QAccessible::queryAccessibleInterface(m_widget.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        TBoard* board = boardOf(m_widget);
        if (t != QAccessible::Name || !board || !present())
            return {};
        return QString::fromStdString(m_part == BoardPart::Region ? board->regionAnnouncement()
                                                                  : board->itemAnnouncement());
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override
    {
        TBoard* board = boardOf(m_widget);
        TBoardRegion* region = board ? board->focused() : nullptr;
        if (!region || !m_widget)
            return {};
        QRect local = region->place().rect();
        if (m_part == BoardPart::Item) {
            TBoardItem* item = region->focused();
            if (!item)
                return {};
            local = QRect(item->absLeft(), item->absTop(), item->place().width, item->place().height);
        }
        return QRect(m_widget->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override
    {
        return m_part == BoardPart::Region ? QAccessible::Grouping : QAccessible::ListItem;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.focusable = true;
        s.invisible = !present();
        TBoard* board = boardOf(m_widget);
        const bool target = board && present() && (m_part == BoardPart::Item || !board->focused()->focused());
        s.focused = target && m_widget && m_widget->hasFocus();
        s.active = target;
        return s;
    }

private:
    QPointer<QWidget> m_widget;
    BoardPart m_part;
};

// The board's widget: its children are the parts that have the focus now.
// It is a canvas named by the board's caption (no unnamed "filler"), so that
// the way into it is heard before a region takes the focus.
class BoardAccessible final : public QAccessibleWidget {
public:
    explicit BoardAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Canvas)
    {
        for (std::size_t i = 0; i < m_parts.size(); ++i) {
            m_parts[i] = new BoardPartAccessible(widget, i == 0 ? BoardPart::Region : BoardPart::Item);
            m_ids[i] = QAccessible::registerAccessibleInterface(m_parts[i]);
        }
    }
    BoardPartAccessible* part(BoardPart which) const { return m_parts[which == BoardPart::Region ? 0 : 1]; }
    ~BoardAccessible() override
    {
        for (QAccessible::Id id : m_ids)
            QAccessible::deleteAccessibleInterface(id);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        // Script surfaces keep their caption as the widget's title.
        QString name = widget()->accessibleName();
        if (name.isEmpty())
            name = widget()->windowTitle();
        TBoard* board = boardOf(widget());
        // With no focused region the caption alone; the default region, where
        // the arrows start, follows it.
        if (board && !board->focused() && board->defaultRegion()) {
            const std::string start = board->defaultRegion()->caption();
            if (!start.empty())
                name += (name.isEmpty() ? "" : ", ") + QString::fromStdString(start);
        }
        return name;
    }

    int childCount() const override
    {
        int n = 0;
        for (const auto* part : m_parts)
            n += part->present() ? 1 : 0;
        return n;
    }
    QAccessibleInterface* child(int index) const override
    {
        return index >= 0 && index < childCount() ? m_parts[static_cast<std::size_t>(index)] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (m_parts[static_cast<std::size_t>(i)] == child)
                return i;
        return -1;
    }
    QAccessibleInterface* focusChild() const override
    {
        const int n = childCount();
        return n > 0 ? m_parts[static_cast<std::size_t>(n - 1)] : nullptr;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = childCount(); i-- > 0;)
            if (m_parts[static_cast<std::size_t>(i)]->rect().contains(x, y))
                return m_parts[static_cast<std::size_t>(i)];
        return nullptr;
    }

private:
    std::array<BoardPartAccessible*, 2> m_parts{};
    std::array<QAccessible::Id, 2> m_ids{};
};

QAccessibleInterface* boardFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    return widget && boardOf(widget) ? new BoardAccessible(widget) : nullptr;
}

} // namespace

void InstallBoardAccessibility(QWidget& widget, TBoard& board)
{
    // Qt keeps one list of factories for the process; ours answers only for
    // widgets that carry a board.
    static const bool installed = [] {
        QAccessible::installFactory(boardFactory);
        return true;
    }();
    (void)installed;
    widget.setProperty(BoardProperty, QVariant::fromValue<QObject*>(&board));
    // The widget's constructor may already have made (and cached) a plain
    // accessible object for it; the next query makes the board's.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void NotifyBoardFocus(QWidget& widget, TBoard& board)
{
    // Qt passes the events on only while an assistive technology listens.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&widget);
    QAccessibleInterface* target = iface ? iface->focusChild() : nullptr;
    if (!target) {
        QAccessibleEvent event(&widget, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
        emit board.accessibleEventSent(QAccessible::NameChanged, {});
        return;
    }
    const QString name = target->text(QAccessible::Name);
    for (QAccessible::Event type : {QAccessible::NameChanged, QAccessible::Focus}) {
        QAccessibleEvent event(target, type);
        QAccessible::updateAccessibility(&event);
        emit board.accessibleEventSent(type, name);
    }
}

void NotifyBoardRename(QWidget& widget, TBoard& board, BoardPart part)
{
    auto* iface = dynamic_cast<BoardAccessible*>(QAccessible::queryAccessibleInterface(&widget));
    BoardPartAccessible* target = iface ? iface->part(part) : nullptr;
    if (!target || !target->present())
        return;
    QAccessibleEvent event(target, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
    emit board.accessibleEventSent(QAccessible::NameChanged, target->text(QAccessible::Name));
}

} // namespace qv
