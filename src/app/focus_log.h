// What a screen reader finds when a control takes the focus, written to the
// "qv.focus" log category (off unless "QT_LOGGING_RULES=qv.focus.debug=true"):
// the control's accessible role and name, its window's title and status bar.
// It lets a session without a screen reader, and the end-to-end tests, follow
// the focus as a user would hear it.
#pragma once

#include <string>

class QObject;
class QWidget;

namespace qv {

// One line: "focus", then role, name, window title and status bar, tab-separated.
std::string DescribeFocus(const QWidget* control);

// Logs every focus change for as long as `context` lives.
void LogFocusChanges(QObject* context);

} // namespace qv
