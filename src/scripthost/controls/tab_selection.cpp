#include "scripthost/controls/tab_selection.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>

#include <utility>

namespace qv {

namespace {

class TabSelection final : public QObject {
public:
    // The next focus that does not come from the mouse selects as Tab does.
    void selectOnNextFocus() { m_selectOnNextFocus = true; }

    explicit TabSelection(QLineEdit* edit)
        : QObject(edit)
        , m_edit(edit)
    {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            return focusIn(static_cast<QFocusEvent*>(event)->reason());
        case QEvent::FocusOut:
            return focusOut(static_cast<QFocusEvent*>(event)->reason());
        case QEvent::KeyPress:
            // A key typed before the selection came: it goes in as if the
            // field had selected at once.
            selectNow();
            return false;
        case QEvent::MouseButtonPress:
            m_selectPending = false;
            return false;
        default:
            return false;
        }
    }

private:
    bool focusIn(Qt::FocusReason reason)
    {
        const bool tabbed =
            reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
        const bool marked = std::exchange(m_selectOnNextFocus, false) && reason != Qt::MouseFocusReason;
        if (!m_edit->inputMask().isEmpty())
            return false;
        if (!tabbed) {
            // The toolkit selects nothing for these by itself.
            if (marked) {
                m_selectPending = true;
                QMetaObject::invokeMethod(this, &TabSelection::selectNow, Qt::QueuedConnection);
            }
            return false;
        }
        // As from a click: nothing selected yet.
        QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(m_edit, &plain);
        m_selectPending = true;
        QMetaObject::invokeMethod(this, &TabSelection::selectNow, Qt::QueuedConnection);
        return true;
    }

    bool focusOut(Qt::FocusReason reason)
    {
        m_selectPending = false;
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || !m_edit->hasSelectedText())
            return false;
        // Left as for a popup, which keeps the selection: cleared, even after
        // the focus has moved, it is read as "Text unselected".
        QFocusEvent kept(QEvent::FocusOut, Qt::PopupFocusReason);
        QCoreApplication::sendEvent(m_edit, &kept);
        return true;
    }

    void selectNow()
    {
        if (!m_selectPending)
            return;
        m_selectPending = false;
        // A script's own selection stays.
        if (m_edit->hasFocus() && !m_edit->hasSelectedText())
            m_edit->selectAll();
    }

    QLineEdit* m_edit;
    bool m_selectPending = false;
    bool m_selectOnNextFocus = false;
};

} // namespace

void SelectOnTabAfterFocus(QLineEdit& edit)
{
    new TabSelection(&edit);
}

bool SelectOnNextFocus(QLineEdit& edit)
{
    for (QObject* child : edit.children())
        if (auto* selection = dynamic_cast<TabSelection*>(child)) {
            selection->selectOnNextFocus();
            return true;
        }
    return false;
}

} // namespace qv
