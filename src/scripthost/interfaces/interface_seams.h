// What an interface object needs from the application around it, by role:
// the session, the main window and its messages, speech and language,
// downloads and cache files, and what it builds its program and objects with.
// The application implements each role; tests fake them one at a time.
#pragma once

#include "scripthost/interfaces/download_host.h"
#include "scripthost/interfaces/program_factory.h"
#include "scripthost/interfaces/session_host.h"
#include "scripthost/interfaces/speech_host.h"
#include "scripthost/interfaces/window_host.h"

namespace qv {

// The application's roles as every interface reaches them.
struct InterfaceHosts {
    ISessionHost* session = nullptr;
    IWindowHost* windows = nullptr;
    ISpeechHost* speech = nullptr;
    IDownloadHost* downloads = nullptr;
    IProgramFactory* factory = nullptr;
};

} // namespace qv
