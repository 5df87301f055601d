#include "app/lmain.h"

namespace qv {

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("qv"));
    resize(772, 610);
}

void TMainForm::GoToForeground()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void TMainForm::ShowFromHidden()
{
    show();
    GoToForeground();
}

void TMainForm::BringToFront()
{
    if (isVisible())
        GoToForeground();
    else
        ShowFromHidden();
}

} // namespace qv
