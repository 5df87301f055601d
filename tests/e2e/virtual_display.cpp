#include "virtual_display.h"

#include "support/wait.h"

#include <QProcessEnvironment>
#include <QStandardPaths>

namespace qv::test {

VirtualDisplay::VirtualDisplay()
{
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty()) {
        m_problem = "Xvfb or xdotool is not installed (bash scripts/install-deps.sh installs them)";
        return;
    }
    // The server writes the display number it chose to standard output.
    m_server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    std::string number;
    const bool told = waitUntil(
        [&] {
            number += m_server.readAllStandardOutput().toStdString();
            return number.find('\n') != std::string::npos || m_server.state() == QProcess::NotRunning;
        },
        std::chrono::seconds(30));
    while (!number.empty() && (number.back() == '\n' || number.back() == ' '))
        number.pop_back();
    if (!told || number.empty()) {
        m_problem = "Xvfb did not start: " + m_server.readAllStandardError().toStdString();
        return;
    }
    m_name = ":" + number;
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
    const bool done =
        tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    if (output)
        *output = tool.readAllStandardOutput().trimmed().toStdString();
    return done;
}

std::string VirtualDisplay::windowOf(qint64 pid)
{
    std::string ids;
    if (!xdotool({"search", "--onlyvisible", "--pid", QString::number(pid)}, &ids) || ids.empty())
        return {};
    return ids.substr(ids.rfind('\n') == std::string::npos ? 0 : ids.rfind('\n') + 1);
}

bool VirtualDisplay::focusWindowOf(qint64 pid)
{
    const std::string window = windowOf(pid);
    return !window.empty() && xdotool({"windowfocus", "--sync", QString::fromStdString(window)});
}

std::string VirtualDisplay::windowTitleOf(qint64 pid)
{
    const std::string window = windowOf(pid);
    std::string title;
    if (window.empty() || !xdotool({"getwindowname", QString::fromStdString(window)}, &title))
        return {};
    return title;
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
