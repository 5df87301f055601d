// The scrolling client area of a script's window: its panel is as large as the
// window, or as large as what the script built in it, and the window scrolls
// to the rest. The area is invisible to the keyboard: it takes no Tab stop and
// never the focus, and it scrolls to the control that has the focus, so that
// a sighted helper or a magnifier follows the screen reader.
#pragma once

#include <QScrollArea>

class QFrame;

namespace qv {

class FormScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit FormScrollArea(QWidget* parent);

    // The panel the script's root panels fill.
    QFrame* panel() const { return m_panel; }

protected:
    // A posted layout request fits the panel again.
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Watches the panel, its root panels and their controls: what they add,
    // move, size, show or hide sizes the panel again.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The size the controls on the root panels take up.
    QSize contentExtent() const;
    // As large as the window shows it, or as large as the form when that is
    // larger: the scroll bars appear for the rest.
    void fitPanel();
    // Brings the window's focused control into view when it is in the panel.
    void showFocusedControl();

    QFrame* m_panel = nullptr;
    bool m_showPending = false;
    bool m_fitting = false;
};

} // namespace qv
