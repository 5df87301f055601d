/*
 * Makes a list or table view re-announce its current item to screen readers once it has the focus,
 * and announces check-mark changes of single items. A filter object parented to the view catches
 * each FocusIn and, one event-loop turn later, sends a Focus event naming the current cell's child
 * index. ItemCell finds a cell through the view's accessible table interface.
 */
#include "scripthost/controls/current_item_focus.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace qv {

namespace {

class CurrentItemFocus final : public QObject {
public:
    explicit CurrentItemFocus(QAbstractItemView* view)
        : QObject(view)
        , m_view(view)
    {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The zero-delay timer runs announce after the toolkit's own announcements for this focus
        // change.
        if (event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, this, [this] { announce(); });
        // Returning false lets the view still receive the focus event.
        return false;
    }

private:
    void announce()
    {
        QAbstractItemView* view = m_view.data();
        // Nothing is sent when the focus left before the timer fired, no item is current, or no
        // assistive technology is listening.
        if (!view || !view->hasFocus() || !view->currentIndex().isValid() || !QAccessible::isActive())
            return;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(view);
        QAccessibleTableInterface* table = a ? a->tableInterface() : nullptr;
        if (!table)
            return;
        const QModelIndex current = view->currentIndex();
        QAccessibleInterface* cell = table->cellAt(current.row(), current.column());
        // The Focus event names the cell by its child index within the view; -1 means the cell is
        // not a child, so nothing is sent.
        const int child = cell ? a->indexOfChild(cell) : -1;
        if (child < 0)
            return;
        QAccessibleEvent focus(view, QAccessible::Focus);
        focus.setChild(child);
        QAccessible::updateAccessibility(&focus);
    }

    QPointer<QAbstractItemView> m_view;
};

} // namespace

void AnnounceCurrentItemOnFocus(QAbstractItemView* view)
{
    // The view is the QObject parent and deletes the filter with itself; callers keep nothing.
    new CurrentItemFocus(view);
}

QAccessibleInterface* ItemCell(QAbstractItemView* view, const QModelIndex& index)
{
    if (!view || !index.isValid())
        return nullptr;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(view);
    QAccessibleTableInterface* table = a ? a->tableInterface() : nullptr;
    return table ? table->cellAt(index.row(), index.column()) : nullptr;
}

void AnnounceItemCheckChanged(QAbstractItemView* view, const QModelIndex& index)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* cell = ItemCell(view, index);
    if (!cell)
        return;
    // Only the checked flag is set, so the event says which state changed rather than its value.
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(cell, changed);
    QAccessible::updateAccessibility(&event);
}

} // namespace qv
