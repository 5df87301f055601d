#include "scripthost/interfaces/dialog_window.h"

#include "scripthost/interfaces/dialog_interf.h"

#include <QAccessibleWidget>
#include <QChildEvent>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>

#include <algorithm>

namespace qv {

namespace {

// A main window is a frame to a screen reader, which then reads only its
// caption; as a dialog it is read with its description (the status line).
QAccessibleInterface* makeAccessibleDialogWindow(const QString& className, QObject* object)
{
    if (className != QLatin1String(TdlgsForm::staticMetaObject.className()))
        return nullptr;
    return new QAccessibleWidget(static_cast<TdlgsForm*>(object), QAccessible::Dialog);
}

// The dialog's main panel: as large as the window, and at least as large as
// the controls the script placed on the root panel in it, so that the scroll
// area around it scrolls to a form larger than the window.
class ContentPanel final : public QFrame {
public:
    explicit ContentPanel(QWidget* parent)
        : QFrame(parent)
    { }

    QSize minimumSizeHint() const override
    {
        QSize need(0, 0);
        for (const QWidget* root : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            for (const QWidget* control : root->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (control->isHidden())
                    continue;
                const QRect r = control->geometry();
                // A control centred in a root smaller than itself needs its own size.
                need = need.expandedTo(QSize(std::max(r.right() + 1, r.width()), std::max(r.bottom() + 1, r.height())));
            }
        const int frame = 2 * frameWidth();
        return need.isEmpty() ? QSize(0, 0) : need + QSize(frame, frame);
    }

protected:
    // Whatever is added to the root panel, and every move or new size of it,
    // asks the scroll area to size the panel again.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
                child->installEventFilter(this);
            updateGeometry();
            break;
        case QEvent::ChildRemoved:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            if (watched != this)
                updateGeometry();
            break;
        default:
            break;
        }
        return false;
    }
    void childEvent(QChildEvent* event) override
    {
        if (event->added())
            if (auto* root = qobject_cast<QWidget*>(event->child()))
                root->installEventFilter(this);
        QFrame::childEvent(event);
    }
};

} // namespace

TdlgsForm::TdlgsForm(TDlgsInterf* interf)
    : QMainWindow(nullptr)
    , m_interf(interf)
{
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(makeAccessibleDialogWindow);
        return true;
    }();
    (void)accessibleInstalled;
    setObjectName(QStringLiteral("dlgsForm"));
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFocusPolicy(Qt::NoFocus); // no Tab stop of its own; the focused control is scrolled to
    m_mainPanel = new ContentPanel(m_scroll);
    m_mainPanel->setObjectName(QStringLiteral("MainPanel"));
    m_mainPanel->setFrameShape(QFrame::Box);
    m_scroll->setWidget(m_mainPanel);
    setCentralWidget(m_scroll);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar"));
    m_statusBar->setSizeGripEnabled(false);
    m_status = new QLabel(m_statusBar);
    // The status line is read by the screen reader as it changes, never tabbed to.
    m_status->setTextInteractionFlags(Qt::NoTextInteraction);
    m_statusBar->addWidget(m_status, 1);
    setStatusBar(m_statusBar);

    resize(DefaultWidth, DefaultHeight);
}

TdlgsForm::~TdlgsForm() = default;

QWidget* TdlgsForm::mainPanel() const
{
    return m_mainPanel;
}

QString TdlgsForm::statusText() const
{
    return m_status->text();
}

void TdlgsForm::setStatusText(const QString& text)
{
    m_status->setText(text);
    m_status->setAccessibleName(text);
    setAccessibleDescription(text);
}

void TdlgsForm::applySize(int width, int height)
{
    QSize size = this->size();
    if (width != -1)
        size.setWidth(width);
    if (height != -1)
        size.setHeight(height);
    QSize limit(1 << 14, 1 << 14);
    if (const QScreen* s = screen())
        limit = s->availableGeometry().size();
    size.setWidth(std::clamp(size.width(), 1, std::max(1, limit.width())));
    size.setHeight(std::clamp(size.height(), 1, std::max(1, limit.height())));
    resize(size);
}

void TdlgsForm::closeEvent(QCloseEvent* event)
{
    // Hidden, not closed: closing the last visible window would end the
    // application while the main window sits in the tray.
    event->ignore();
    hide();
    if (m_interf)
        m_interf->CloseInterface();
}

} // namespace qv
