// The window a dialog interface lives in: a top-level window of its own beside
// the main window, with the panel the dialog's script builds in and a one-line
// status bar the script writes through its root panel.
#pragma once

#include <QMainWindow>
#include <QString>

class QFrame;
class QLabel;
class QStatusBar;

namespace qv {

class FormScrollArea;
class TDlgsInterf;

// A top-level window of its own; screen readers meet it as a dialog described
// by its status line, so the dialog's own text is read when it gets the focus.
class TdlgsForm : public QMainWindow {
    Q_OBJECT
public:
    // Size of the client area before the dialog's settings apply.
    static constexpr int DefaultWidth = 320;
    static constexpr int DefaultHeight = 240;

    explicit TdlgsForm(TDlgsInterf* interf);
    ~TdlgsForm() override;
    TdlgsForm(const TdlgsForm&) = delete;
    TdlgsForm& operator=(const TdlgsForm&) = delete;

    // The interface the window belongs to; none once it was detached.
    TDlgsInterf* interf() const { return m_interf; }
    void setInterf(TDlgsInterf* interf) { m_interf = interf; }

    // The panel the interface's root panel fills; it grows with what the
    // script built in it, and the scroll area around it scrolls to the rest.
    QWidget* mainPanel() const;
    FormScrollArea* scrollArea() const { return m_scrollArea; }

    QString statusText() const;
    void setStatusText(const QString& text);

    // A width or height of -1 keeps the current one; both are kept within the
    // screen the window is on, so a package cannot push it out of reach.
    void applySize(int width, int height);

protected:
    // Closing by the user goes through the interface's close path; the window
    // is hidden now and freed with its interface.
    void closeEvent(QCloseEvent* event) override;

private:
    TDlgsInterf* m_interf = nullptr;
    FormScrollArea* m_scrollArea = nullptr;
    QFrame* m_mainPanel = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace qv
