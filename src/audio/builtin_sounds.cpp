/*
 * Looks up one of the sounds built into the program by its resource identifier and returns the
 * sound file's whole content, read from the Qt resources.
 */
#include "audio/builtin_sounds.h"

#include <QFile>

#include <array>

namespace qv {

namespace {

// In resource-identifier order: the first is 1235 (see SoundResourceId).
constexpr std::array<const char*, 14> BuiltInFiles{
    "authorize.ogg",   "beep_long.ogg", "beep_short.ogg", "click.ogg",         "clock.ogg",
    "editor.ogg",      "error.ogg",     "info.ogg",       "question.ogg",      "record_start.ogg",
    "record_stop.ogg", "request.ogg",   "updater.ogg",    "voice_message.ogg",
};
constexpr int FirstBuiltInId = 1235;

} // namespace

std::optional<std::string> BuiltInSoundData(int resourceId)
{
    // For example, 1237 gives index 2, which is beep_short.ogg, while 1234 (index -1) and 1249
    // (index 14) fall outside the table and give nothing.
    const int index = resourceId - FirstBuiltInId;
    if (index < 0 || index >= static_cast<int>(BuiltInFiles.size()))
        return std::nullopt;
    QFile file(QStringLiteral(":/sounds/") + QLatin1String(BuiltInFiles[static_cast<std::size_t>(index)]));
    // A file missing from the resources also gives nothing instead of empty bytes.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace qv
