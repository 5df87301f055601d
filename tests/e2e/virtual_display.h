// A virtual X display of the test's own (Xvfb on a display number the server
// picks itself) and a keyboard for it (xdotool), so that the real qv can be
// followed by keyboard as a user drives it.
#pragma once

#include <QProcess>

#include <string>
#include <vector>

namespace qv::test {

class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Whether Xvfb and xdotool are installed at all.
    bool installed() const { return m_installed; }
    // Why the display could not be had; empty when it runs.
    const std::string& problem() const { return m_problem; }
    // ":N".
    const std::string& name() const { return m_name; }

    // Gives the keyboard focus to the last visible window of the process
    // (the newest), or to its first (the main window).
    bool focusWindowOf(qint64 pid);
    bool focusFirstWindowOf(qint64 pid);
    // Focuses the program's window whose title starts so (a message box beside the main window).
    bool focusWindowTitled(qint64 pid, const std::string& start);
    // The title of that window; empty when it has none.
    std::string windowTitleOf(qint64 pid);
    // The titles of every visible window of the process, oldest first.
    std::vector<std::string> windowTitlesOf(qint64 pid);
    // Asks the visible window of the process whose title starts so to close,
    // as a window manager does for Alt+F4 (WM_DELETE_WINDOW).
    bool closeWindowOf(qint64 pid, const std::string& titleStart);
    // Key names as xdotool knows them ("Return", "Tab", "shift+Tab").
    bool keys(const std::vector<std::string>& names);
    bool type(const std::string& text);

private:
    bool xdotool(const QStringList& arguments, std::string* output = nullptr);
    std::string windowOf(qint64 pid);
    std::vector<std::string> windowsOf(qint64 pid);

    QProcess m_server;
    std::string m_name;
    std::string m_problem;
    bool m_installed = false;
};

} // namespace qv::test
