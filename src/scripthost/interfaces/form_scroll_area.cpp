#include "scripthost/interfaces/form_scroll_area.h"

#include <QApplication>
#include <QChildEvent>
#include <QFrame>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace qv {

namespace {

// Larger than any screen: a script cannot make the panel larger than this.
constexpr int LargestPanel = 1 << 14;

bool changesContent(QEvent::Type type)
{
    switch (type) {
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        return true;
    default:
        return false;
    }
}

} // namespace

FormScrollArea::FormScrollArea(QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("FormScrollArea"));
    setFrameShape(QFrame::NoFrame);
    // No Tab stop and no focus of its own: Tab goes from control to control
    // and the first control takes the focus when the window opens.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
    // Behind a small form it looks like the window it always was.
    viewport()->setBackgroundRole(QPalette::Window);

    m_panel = new QFrame(this);
    setWidget(m_panel); // which watches it through eventFilter

    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && m_panel->isAncestorOf(now))
            ensureWidgetVisible(now);
    });
    // The focus may have been given before the form was laid out, and a new
    // layout or window size may move it out of sight.
    for (const QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        connect(bar, &QScrollBar::rangeChanged, this, [this] {
            if (m_showPending)
                return;
            m_showPending = true;
            QTimer::singleShot(0, this, [this] {
                m_showPending = false;
                showFocusedControl();
            });
        });
}

bool FormScrollArea::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest)
        fitPanel();
    return QScrollArea::event(event);
}

void FormScrollArea::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    fitPanel();
}

bool FormScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    const bool onPanel = watched == m_panel;
    const bool onRoot = !onPanel && watched->parent() == m_panel;
    const QEvent::Type type = event->type();
    // Root panels on the panel, and the controls on them, are watched.
    if ((onPanel || onRoot) && type == QEvent::ChildAdded)
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType())
            child->installEventFilter(this);
    // The panel's own new size changes nothing it needs, and neither do the
    // moves of fitting it; fitted again on the next turn, once, however many
    // controls changed.
    const bool panelChild = type == QEvent::ChildAdded || type == QEvent::ChildRemoved;
    if (!m_fitting && changesContent(type) && (!onPanel || panelChild))
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    return QScrollArea::eventFilter(watched, event);
}

QSize FormScrollArea::contentExtent() const
{
    QSize need(0, 0);
    for (const QWidget* root : m_panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (root->isHidden())
            continue;
        const QRect r = root->childrenRect().translated(root->pos());
        // A control centred in a panel smaller than itself needs its own size.
        need = need.expandedTo(QSize(std::max(r.right() + 1, r.width()), std::max(r.bottom() + 1, r.height())));
    }
    return need.boundedTo(QSize(LargestPanel, LargestPanel));
}

void FormScrollArea::fitPanel()
{
    if (m_fitting)
        return;
    m_fitting = true;
    // Controls that follow the panel's size (as wide as it, at its bottom)
    // need whatever size it has: what the form needs is measured with the
    // panel as large as the window shows it, with or without scroll bars.
    const QSize room = maximumViewportSize();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    QSize shown = room;
    QSize need;
    for (int pass = 0; pass < 3; ++pass) {
        m_panel->resize(shown);
        need = contentExtent();
        const QSize next(room.width() - (need.height() > shown.height() ? bar : 0),
                         room.height() - (need.width() > shown.width() ? bar : 0));
        if (next == shown)
            break;
        shown = next;
    }
    m_panel->resize(shown.expandedTo(need));
    m_fitting = false;
}

void FormScrollArea::showFocusedControl()
{
    QWidget* focused = window()->focusWidget();
    if (focused && m_panel->isAncestorOf(focused))
        ensureWidgetVisible(focused);
}

} // namespace qv
