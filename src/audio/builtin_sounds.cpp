#include "audio/builtin_sounds.h"

#include <QFile>

#include <array>
#include <cctype>

namespace qv {

namespace {

struct BuiltIn {
    int id;
    std::string_view resourceName;
    const char* file;
};

constexpr std::array<BuiltIn, 14> BuiltIns{{
    {1235, "AUTHORIZE_OGG", "authorize.ogg"},
    {1236, "BEEP_LONG_OGG", "beep_long.ogg"},
    {1237, "BEEP_SHORT_OGG", "beep_short.ogg"},
    {1238, "CLICK_OGG", "click.ogg"},
    {1239, "CLOCK_OGG", "clock.ogg"},
    {1240, "EDITOR_OGG", "editor.ogg"},
    {1241, "ERROR_OGG", "error.ogg"},
    {1242, "INFO_OGG", "info.ogg"},
    {1243, "QUESTION_OGG", "question.ogg"},
    {1244, "RECORD_START_OGG", "record_start.ogg"},
    {1245, "RECORD_STOP_OGG", "record_stop.ogg"},
    {1246, "REQUEST_OGG", "request.ogg"},
    {1247, "UPDATER_OGG", "updater.ogg"},
    {1248, "VOICE_MESSAGE_OGG", "voice_message.ogg"},
}};

} // namespace

std::string ResourceNameOf(std::string_view fileName)
{
    std::string name(fileName);
    for (char& c : name) {
        if (c == '.' || c == '/' || c == '\\')
            c = '_';
        else
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

int SoundResourceId(std::string_view resourceName)
{
    for (const BuiltIn& b : BuiltIns) {
        if (b.resourceName == resourceName)
            return b.id;
    }
    return 0;
}

std::optional<std::string> BuiltInSoundData(int resourceId)
{
    for (const BuiltIn& b : BuiltIns) {
        if (b.id != resourceId)
            continue;
        QFile file(QStringLiteral(":/sounds/") + QLatin1String(b.file));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray bytes = file.readAll();
        return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    return std::nullopt;
}

} // namespace qv
