#include "app/focus_monitor.h"

#include "audio/app_monitor.h"

namespace qv {

FocusMonitor StartFocusMonitor(ScreenReader& reader, std::function<std::string(const std::string& key)> lang)
{
    auto monitor = std::make_unique<TAppMonitor>(reader, std::move(lang));
    TAppMonitor* raw = monitor.get();
    monitor->Start();
    return {std::move(monitor), [raw](const std::string& text, bool interrupt, int delayMs) {
                raw->DelaySpeech(text, interrupt, delayMs);
            }};
}

} // namespace qv
