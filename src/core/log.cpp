#include "core/log.h"

#include "core/files.h"
#include "core/glob.h"

#include <QDateTime>
#include <QLocale>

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

// A message's own line breaks must not start lines that read like new entries.
std::string oneLine(std::string_view message)
{
    std::string line;
    line.reserve(message.size());
    for (char c : message) {
        if (c == '\r')
            line += "\\r";
        else if (c == '\n')
            line += "\\n";
        else
            line += c;
    }
    return line;
}

} // namespace

void writeLog(std::string_view message)
{
    try {
        // The system's short date and long time, as people read them in their locale.
        const QLocale locale = QLocale::system();
        const std::string stamp = locale
                                      .toString(QDateTime::currentDateTime(),
                                                locale.dateFormat(QLocale::ShortFormat) + u' '
                                                    + locale.timeFormat(QLocale::LongFormat))
                                      .toStdString();
        const std::string entry = stamp + "\r\n" + oneLine(message) + "\r\n\r\n";
        std::lock_guard lock(logMutex());
        if (Dirs.Logs.empty())
            return;
        MakeDirs(Dirs.Logs);
        std::ofstream file(std::filesystem::path(Dirs.Logs) / "qv.log", std::ios::binary | std::ios::app);
        file.write(entry.data(), static_cast<std::streamsize>(entry.size()));
    } catch (...) {
        // The log is the last resort for errors: nothing is left to report to.
    }
}

} // namespace qv
