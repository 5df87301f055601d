#include "games/board/board_accessible.h"

#include "core/funcs.h"
#include "games/board/board.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <map>
#include <memory>
#include <set>

namespace qv {

namespace {

constexpr char BoardProperty[] = "qvBoard";

TBoard* boardOf(const QObject* widget)
{
    return widget ? qobject_cast<TBoard*>(widget->property(BoardProperty).value<QObject*>()) : nullptr;
}

class BoardAccessible;
BoardAccessible* boardAccessibleOf(QWidget* widget);

// One region (a list) or one item of a region (a list item) of a board.
class BoardPartAccessible final : public QAccessibleInterface {
public:
    BoardPartAccessible(QWidget* widget, TBoardRegion* region, TBoardItem* item)
        : m_widget(widget)
        , m_region(region)
        , m_item(item)
        , m_isItem(item != nullptr)
    { }

    TBoard* board() const { return boardOf(m_widget); }
    bool isValid() const override
    {
        TBoard* b = board();
        return b && m_region && b->indexOf(m_region) >= 0 && (!m_isItem || (m_item && m_region->indexOf(m_item) >= 0));
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_widget ? m_widget->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override { return !m_isItem && isValid() ? m_region->count() : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* part = dynamic_cast<const BoardPartAccessible*>(child);
        return part && !m_isItem && part->m_isItem && part->m_region == m_region && m_region
                   ? m_region->indexOf(part->m_item)
                   : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = childCount(); i-- > 0;)
            if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y))
                return c;
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        return !m_isItem && isValid() && m_region->focused() ? child(m_region->focusedIndex()) : nullptr;
    }
    // Whether this is where the board's focus is now: the focused item, or
    // the focused region while none of its items is.
    bool isTarget() const
    {
        TBoard* b = board();
        if (!isValid() || b->focused() != m_region)
            return false;
        return m_isItem ? m_region->focused() == m_item : m_region->focused() == nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        TBoard* b = board();
        // What the board announced for the focus; the plain caption elsewhere.
        if (b->focused() == m_region) {
            const std::string& said = m_isItem ? b->itemAnnouncement() : b->regionAnnouncement();
            if ((!m_isItem || m_region->focused() == m_item) && !said.empty())
                return QString::fromStdString(said);
        }
        return QString::fromStdString(Trim(m_isItem ? m_item->caption() : m_region->caption()));
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override
    {
        if (!isValid() || !m_widget)
            return {};
        QRect local = m_region->place().rect();
        if (m_isItem)
            local = QRect(m_item->absLeft(), m_item->absTop(), m_item->place().width, m_item->place().height);
        return QRect(m_widget->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return m_isItem ? QAccessible::ListItem : QAccessible::List; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invisible = true;
            return s;
        }
        s.focusable = m_isItem ? m_item->canFocus && m_item->visible() : m_region->focusable();
        s.invisible = !(m_region->visible && (!m_isItem || m_item->visible()));
        s.disabled = !(m_region->enabled && (!m_isItem || m_item->enabled));
        const bool target = isTarget();
        s.focused = target && m_widget && m_widget->hasFocus();
        s.active = target;
        return s;
    }

private:
    friend class BoardAccessible;
    QPointer<QWidget> m_widget;
    QPointer<TBoardRegion> m_region;
    QPointer<TBoardItem> m_item;
    bool m_isItem;
};

// The board's widget: a canvas whose children are the board's regions. The
// parts are made when first asked for and live as long as their region or item.
class BoardAccessible final : public QAccessibleWidget {
public:
    explicit BoardAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Canvas)
        , m_context(std::make_unique<QObject>())
    { }
    ~BoardAccessible() override
    {
        m_context.reset(); // no more removals from the map while it goes
        for (const auto& [object, id] : m_parts)
            QAccessible::deleteAccessibleInterface(id);
    }

    // The part of a region, or of one of its items; made once per object.
    BoardPartAccessible* part(TBoardRegion* region, TBoardItem* item)
    {
        if (!region)
            return nullptr;
        QObject* key = item ? static_cast<QObject*>(item) : static_cast<QObject*>(region);
        if (auto found = m_parts.find(key); found != m_parts.end()) {
            auto* known = static_cast<BoardPartAccessible*>(QAccessible::accessibleInterface(found->second));
            if (known && known->m_region == region)
                return known;
            // The item went to another region (a card to another group): the
            // object of its old place goes, a reader finds the new one.
            forget(key);
        }
        auto* made = new BoardPartAccessible(widget(), region, item);
        m_parts.emplace(key, QAccessible::registerAccessibleInterface(made));
        if (m_watched.insert(key).second)
            QObject::connect(key, &QObject::destroyed, m_context.get(), [this, key] {
                m_watched.erase(key);
                forget(key);
            });
        return made;
    }
    // The object of a region or item goes; the next query makes a new one.
    void forget(QObject* key)
    {
        if (auto found = m_parts.find(key); found != m_parts.end()) {
            const QAccessible::Id id = found->second;
            m_parts.erase(found);
            QAccessible::deleteAccessibleInterface(id);
        }
    }
    // Where the board's focus is: its focused item, else its focused region.
    BoardPartAccessible* target()
    {
        TBoard* board = boardOf(widget());
        TBoardRegion* region = board ? board->focused() : nullptr;
        return region ? part(region, region->focused()) : nullptr;
    }
    // The object the focus goes to now. A reader reads nothing when the focus
    // goes to the object it is on already (an item announced again at the end
    // of its region), nor a new name of that object: after such a move that
    // object is made anew, and the reader reads a move to it.
    BoardPartAccessible* focusTarget(bool moved)
    {
        TBoard* board = boardOf(widget());
        TBoardRegion* region = board ? board->focused() : nullptr;
        QObject* key = !region ? nullptr : region->focused() ? static_cast<QObject*>(region->focused()) : region;
        if (moved && key && key == m_told)
            forget(key);
        m_told = key;
        return target();
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        return QString::fromStdString(BoardAccessibleName(*widget()));
    }

    int childCount() const override
    {
        TBoard* board = boardOf(widget());
        return board ? board->count() : 0;
    }
    QAccessibleInterface* child(int index) const override
    {
        TBoard* board = boardOf(widget());
        return board ? const_cast<BoardAccessible*>(this)->part(board->region(index), nullptr) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* p = dynamic_cast<const BoardPartAccessible*>(child);
        TBoard* board = boardOf(widget());
        return p && board && !p->m_isItem ? board->indexOf(p->m_region) : -1;
    }
    QAccessibleInterface* focusChild() const override { return const_cast<BoardAccessible*>(this)->target(); }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = childCount(); i-- > 0;)
            if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y))
                return c;
        return nullptr;
    }

private:
    std::map<QObject*, QAccessible::Id> m_parts;
    std::set<QObject*> m_watched; // whose end takes their object with them
    std::unique_ptr<QObject> m_context;
    // The object screen readers were last told has the focus; compared only.
    QPointer<QObject> m_told;
};

BoardAccessible* boardAccessibleOf(QWidget* widget)
{
    return widget ? dynamic_cast<BoardAccessible*>(QAccessible::queryAccessibleInterface(widget)) : nullptr;
}

QAccessibleInterface* BoardPartAccessible::parent() const
{
    if (!m_widget)
        return nullptr;
    if (!m_isItem)
        return QAccessible::queryAccessibleInterface(m_widget.data());
    BoardAccessible* board = boardAccessibleOf(m_widget);
    return board && m_region ? board->part(m_region, nullptr) : nullptr;
}

QAccessibleInterface* BoardPartAccessible::child(int index) const
{
    if (m_isItem || !isValid())
        return nullptr;
    BoardAccessible* board = boardAccessibleOf(m_widget);
    TBoardItem* item = m_region->item(index);
    return board && item ? board->part(m_region, item) : nullptr;
}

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

std::string BoardAccessibleName(QWidget& widget)
{
    // Script surfaces keep their caption as the widget's title.
    QString name = widget.accessibleName();
    if (name.isEmpty())
        name = widget.windowTitle();
    if (!name.trimmed().isEmpty())
        return name.toStdString();
    TBoard* board = boardOf(&widget);
    return board ? board->kindName() : std::string();
}

void NotifyBoardRename(QWidget& widget, TBoard& board, bool item)
{
    BoardAccessible* iface = boardAccessibleOf(&widget);
    TBoardRegion* region = board.focused();
    QAccessibleInterface* target = iface && region && (!item || region->focused())
                                       ? iface->part(region, item ? region->focused() : nullptr)
                                       : nullptr;
    if (!target)
        return;
    QAccessibleEvent event(target, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
    emit board.accessibleEventSent(QAccessible::NameChanged, target->text(QAccessible::Name));
}

void NotifyBoardFocus(QWidget& widget, TBoard& board, bool moved)
{
    // Qt passes the events on only while an assistive technology listens.
    BoardAccessible* iface = boardAccessibleOf(&widget);
    QAccessibleInterface* target = iface ? iface->focusTarget(moved) : nullptr;
    if (!target) {
        QAccessibleEvent event(&widget, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
        emit board.accessibleEventSent(QAccessible::NameChanged, {});
        return;
    }
    const QString name = target->text(QAccessible::Name);
    // The focus goes to another object at each move, so a reader reads it.
    for (QAccessible::Event type : {QAccessible::NameChanged, QAccessible::Focus}) {
        QAccessibleEvent event(target, type);
        QAccessible::updateAccessibility(&event);
        emit board.accessibleEventSent(type, name);
    }
}

} // namespace qv
