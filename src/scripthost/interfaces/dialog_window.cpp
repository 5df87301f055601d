#include "scripthost/interfaces/dialog_window.h"

#include "scripthost/interfaces/dialog_interf.h"
#include "scripthost/interfaces/form_scroll_area.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QScreen>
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
    // The form scrolls when the script built it larger than the window.
    m_scrollArea = new FormScrollArea(this);
    m_mainPanel = m_scrollArea->panel();
    m_mainPanel->setObjectName(QStringLiteral("MainPanel"));
    m_mainPanel->setFrameShape(QFrame::Box);
    setCentralWidget(m_scrollArea);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar"));
    m_statusBar->setSizeGripEnabled(false);
    m_status = new QLabel(m_statusBar);
    m_status->setTextFormat(Qt::PlainText);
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
