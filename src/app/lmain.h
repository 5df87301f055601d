// The main window. For now it is the shell that start-up brings to the front; the
// friends list, the interface panel and the wiring of every subsystem join it
// later.
#pragma once

#include <QMainWindow>

namespace qv {

class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    explicit TMainForm(QWidget* parent = nullptr);

    // Brings the window in front of other windows and activates it; a minimised
    // window is restored.
    void GoToForeground();

public slots:
    // The "show" action: shows a hidden window and brings it to the front.
    void ShowFromHidden();
    // What a second start of the program asks for.
    void BringToFront();
};

} // namespace qv
