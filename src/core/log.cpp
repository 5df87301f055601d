#include "core/log.h"

#include "core/files.h"
#include "core/glob.h"

#include <QDateTime>
#include <QLocale>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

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

// False when the entry did not reach the file.
bool appendToLogFile(const std::string& entry)
{
    if (Dirs.Logs.empty())
        return false;
    MakeDirs(Dirs.Logs);
    std::ofstream file(std::filesystem::path(Dirs.Logs) / "qv.log", std::ios::binary | std::ios::app);
    if (!file)
        return false;
    file.write(entry.data(), static_cast<std::streamsize>(entry.size()));
    file.close(); // a full disk shows here, when the buffer is written out
    return !file.fail();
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
