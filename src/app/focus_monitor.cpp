#include "app/focus_monitor.h"

#include "app/app_monitor.h"
#include "app/focus_log.h"
#include "app/typed_echo.h"
#include "scripthost/api/script_object.h"

#include <QVariant>
#include <QWidget>

namespace qv {

FocusMonitor StartFocusMonitor(ScreenReader& reader, std::function<std::string(const std::string& key)> lang)
{
    auto monitor = std::make_unique<TAppMonitor>(reader, lang);
    TAppMonitor* raw = monitor.get();
    // Script drawing surfaces (boards, card tables) announce their own items, as
    // the custom-drawn grids do; the other script controls are plain Qt widgets
    // whose kinds the monitor knows by itself.
    monitor->addKindResolver([](const QWidget* widget) -> std::optional<FocusKind> {
        const std::string_view surface = ControlKindClassName(ControlKind::Surface);
        if (widget->property(NativeClassProperty).toString()
            == QLatin1String(surface.data(), static_cast<qsizetype>(surface.size())))
            return FocusKind::Grid;
        return std::nullopt;
    });
    monitor->setReaderRunning([&reader] { return reader.ReaderReadsScreen(); });
    monitor->Start();
    LogFocusChanges(raw);
    EchoTypedCharacters(
        raw, [&reader](const std::string& typed) { reader.Speak(typed, true); },
        [&reader] { return reader.ReaderReadsScreen(); },
        [lang] { return lang ? lang("_app_key_space") : std::string(); });
    return {std::move(monitor), [raw](const std::string& text, bool interrupt, int delayMs, bool keep) {
                raw->DelaySpeech(text, interrupt, delayMs, keep);
            }};
}

} // namespace qv
