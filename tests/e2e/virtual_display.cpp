#include "virtual_display.h"

#include "support/wait.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace qv::test {

VirtualDisplay::VirtualDisplay()
{
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty()) {
        m_problem = "Xvfb or xdotool is not installed (bash scripts/install-deps.sh installs them)";
        return;
    }
    m_installed = true;
    // A display number of its own, away from the usual ones that desktops and
    // other tests take; a number in use makes Xvfb stop at once, and the next
    // one is tried. The server writes the number to standard output when ready.
    // Without -noreset the server resets when its last client leaves (the
    // readiness probe below), and a program connecting during that reset is
    // turned away.
    const int base = 100 + static_cast<int>(QCoreApplication::applicationPid() % 700);
    for (int attempt = 0; attempt < 20 && m_name.empty(); ++attempt) {
        const std::string number = std::to_string(base + attempt * 41 % 700);
        m_server.start("Xvfb", {QString::fromStdString(":" + number), "-displayfd", "1", "-screen", "0", "1024x768x24",
                                "-nolisten", "tcp", "-noreset"});
        std::string told;
        waitUntil(
            [&] {
                told += m_server.readAllStandardOutput().toStdString();
                return told.find('\n') != std::string::npos || m_server.state() == QProcess::NotRunning;
            },
            std::chrono::seconds(30));
        if (m_server.state() == QProcess::NotRunning || told.find('\n') == std::string::npos) {
            m_problem = "Xvfb did not start: " + m_server.readAllStandardError().toStdString();
            m_server.kill();
            m_server.waitForFinished(5000);
            continue;
        }
        m_name = ":" + number;
    }
    // Ready means answering a client.
    if (!m_name.empty() && !waitUntil([this] { return xdotool({"getdisplaygeometry"}); }, std::chrono::seconds(30)))
        m_problem = "the virtual display does not answer: " + m_server.readAllStandardError().toStdString();
    else if (!m_name.empty())
        m_problem.clear();
}

VirtualDisplay::~VirtualDisplay()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
}

bool VirtualDisplay::xdotool(const QStringList& arguments, std::string* output)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(m_name));
    tool.setProcessEnvironment(environment);
    tool.start("xdotool", arguments);
    const bool done = tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    if (output)
        *output = tool.readAllStandardOutput().trimmed().toStdString();
    return done;
}

std::vector<std::string> VirtualDisplay::windowsOf(qint64 pid)
{
    std::string ids;
    std::vector<std::string> windows;
    if (!xdotool({"search", "--onlyvisible", "--pid", QString::number(pid)}, &ids))
        return windows;
    for (const QString& id : QString::fromStdString(ids).split('\n', Qt::SkipEmptyParts))
        windows.push_back(id.trimmed().toStdString());
    return windows;
}

std::string VirtualDisplay::windowOf(qint64 pid)
{
    const std::vector<std::string> windows = windowsOf(pid);
    return windows.empty() ? std::string() : windows.back();
}

bool VirtualDisplay::focusWindowOf(qint64 pid)
{
    const std::string window = windowOf(pid);
    return !window.empty() && xdotool({"windowfocus", "--sync", QString::fromStdString(window)});
}

bool VirtualDisplay::focusFirstWindowOf(qint64 pid)
{
    const std::vector<std::string> windows = windowsOf(pid);
    return !windows.empty() && xdotool({"windowfocus", "--sync", QString::fromStdString(windows.front())});
}

bool VirtualDisplay::focusWindowTitled(qint64 pid, const std::string& start)
{
    for (const std::string& window : windowsOf(pid)) {
        std::string name;
        if (xdotool({"getwindowname", QString::fromStdString(window)}, &name) && name.starts_with(start))
            return xdotool({"windowfocus", "--sync", QString::fromStdString(window)});
    }
    return false;
}

std::string VirtualDisplay::windowTitleOf(qint64 pid)
{
    const std::string window = windowOf(pid);
    std::string title;
    if (window.empty() || !xdotool({"getwindowname", QString::fromStdString(window)}, &title))
        return {};
    return title;
}

std::vector<std::string> VirtualDisplay::windowTitlesOf(qint64 pid)
{
    std::vector<std::string> titles;
    for (const std::string& window : windowsOf(pid)) {
        std::string title;
        if (xdotool({"getwindowname", QString::fromStdString(window)}, &title))
            titles.push_back(title);
    }
    return titles;
}

bool VirtualDisplay::closeWindowOf(qint64 pid, const std::string& titleStart)
{
    xcb_connection_t* connection = xcb_connect(m_name.c_str(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    const auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return found;
    };
    bool sent = false;
    // Every window so titled: a toolkit may keep more than one X window per top level.
    for (const std::string& window : windowsOf(pid)) {
        std::string title;
        if (!xdotool({"getwindowname", QString::fromStdString(window)}, &title) || title.rfind(titleStart, 0) != 0)
            continue;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = static_cast<xcb_window_t>(std::stoul(window));
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        // A window manager's close follows the user's key, and more events
        // (the grab's focus changes, the key's release) come after it. The
        // toolkit may hold a close that arrives while it takes no input and
        // act on it only with the next event, so one more comes here too.
        xcb_client_message_event_t nudge = event;
        nudge.type = atom("_QV_TEST_FOLLOW_UP");
        xcb_send_event(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&nudge));
        sent = true;
    }
    sent = xcb_flush(connection) > 0 && sent;
    xcb_disconnect(connection);
    return sent;
}

bool VirtualDisplay::keys(const std::vector<std::string>& names)
{
    QStringList arguments{"key", "--delay", "50"};
    for (const std::string& name : names)
        arguments << QString::fromStdString(name);
    return xdotool(arguments);
}

bool VirtualDisplay::type(const std::string& text)
{
    return xdotool({"type", "--delay", "30", QString::fromStdString(text)});
}

} // namespace qv::test
