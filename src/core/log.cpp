#include "core/log.h"

#include "core/files.h"
#include "core/glob.h"

#include <QDateTime>
#include <QLocale>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace qv {

namespace {

std::mutex& logMutex()
{
    static std::mutex mutex;
    return mutex;
}

// A message's own line breaks must not start lines that read like new
// entries: its lines are joined by " | " (a script error report is place,
// message and position on lines of their own), empty ones left out.
std::string oneLine(std::string_view message)
{
    std::string line;
    line.reserve(message.size());
    bool broken = false;
    for (char c : message) {
        if (c == '\r' || c == '\n') {
            broken = !line.empty();
            continue;
        }
        if (broken)
            line += " | ";
        broken = false;
        line += c;
    }
    return line;
}

// False when the entry did not reach the file. The log is the user's alone
// (0600), as the settings are: it names the people and tables the user met.
bool appendToLogFile(const std::string& entry)
{
    if (Dirs.Logs.empty())
        return false;
    MakeDirs(Dirs.Logs);
    const std::string path = (std::filesystem::path(Dirs.Logs) / "qv.log").string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::size_t written = 0;
    while (written < entry.size()) {
        const ssize_t n = ::write(fd, entry.data() + written, entry.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0 && written == entry.size();
}

void writeToStandardError(std::string_view line)
{
    const std::string text = "qv: " + std::string(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

} // namespace

void writeLog(std::string_view message)
{
    try {
        // The system's short date and long time, as people read them in their locale.
        const QLocale locale = QLocale::system();
        const std::string stamp =
            locale
                .toString(QDateTime::currentDateTime(),
                          locale.dateFormat(QLocale::ShortFormat) + u' ' + locale.timeFormat(QLocale::LongFormat))
                .toStdString();
        const std::string line = oneLine(message);
        const std::string entry = stamp + "\r\n" + line + "\r\n\r\n";
        std::lock_guard lock(logMutex());
        if (!appendToLogFile(entry))
            writeToStandardError(line);
    } catch (...) {
        // Out of memory at the latest: nothing is left to report to.
    }
}

} // namespace qv
