// The focus monitor, started for the application: it announces what the screen
// reader would miss when a control takes the focus, and delays the next spoken
// text after an interface shows. Kept behind this small header so the
// application's files need not see the monitor's own types.
#pragma once

#include "audio/screenreader.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

namespace qv {

struct FocusMonitor {
    std::unique_ptr<QObject> monitor;
    ScreenReader::Delayer delayer;
};

FocusMonitor StartFocusMonitor(ScreenReader& reader, std::function<std::string(const std::string& key)> lang);

} // namespace qv
