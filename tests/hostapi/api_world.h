// One program with parts of the host API registered over real service
// objects: notifications, settings, the user record, sounds on a manual sink,
// speech into a recording back end and the language table.
#pragma once

#include "audio/audio_manager.h"
#include "support/qt_scratch_dir.h"
#include "audio/audio_output.h"
#include "audio/screenreader.h"
#include "audio/speech/speech_backend.h"
#include "audio/talker.h"
#include "core/config_manager.h"
#include "core/lang.h"
#include "core/userinfo.h"
#include "engine/script.h"
#include "scripthost/api/api_registrar.h"
#include "scripthost/api/audio_api.h"
#include "scripthost/api/config_api.h"
#include "scripthost/api/functions_api.h"
#include "scripthost/api/notifications.h"
#include "scripthost/api/notifications_api.h"
#include "scripthost/api/speech_lang_api.h"
#include "scripthost/api/userinfo_api.h"
#include "support/speech_fakes.h"


#include <memory>
#include <string>
#include <vector>

namespace qv::test {

// Wires real service objects into one script engine: the constructor builds the audio and speech
// chain, and registerAll must run before run() so scripts can reach the bound parts, the Me object
// and Print.
struct ApiWorld {
    test::QtScratchDir dir;
    engine::TfsScript script;
    // reports gets each registrar complaint as "place: message"; printed gets each Print argument
    // in call order.
    std::vector<std::string> reports, printed;

    TNotifications notifications;
    TConfigManager config{"app"};
    TUserInfo user{"en"};
    TLang lang{"en"};
    // Not owned: the sink factory sets it when AudioInit asks for a sink, and it stays null until
    // then.
    audio::ManualSink* sink = nullptr;
    // Members are destroyed in reverse order, so sounds goes before the output it was built on,
    // and speech before the reader, which goes before spokenTo.
    std::unique_ptr<AudioOutput> output;
    std::unique_ptr<TAudioManager> sounds;
    speech::RecordingBackend spokenTo;
    std::unique_ptr<ScreenReader> reader;
    std::unique_ptr<TSpeech> speech;
    // Counts each text refresh that LangApi asks for through its callback.
    int textRefreshes = 0;

    std::unique_ptr<ConfigApi> configApi;
    std::unique_ptr<AudioApi> audioApi;
    std::unique_ptr<SpeechApi> speechApi;
    std::unique_ptr<LangApi> langApi;
    std::unique_ptr<UserInfoApi> userApi;

    ApiWorld()
    {
        // Settings files are kept in the scratch directory made for this world.
        config.SetConfigFolder(dir.path().toStdString());
        audio::EngineOptions options;
        // The device arguments are ignored; each call yields a fresh ManualSink and keeps a raw
        // pointer to it for the test to drive.
        options.sinkFactory = [this](int, const std::string&) {
            auto s = std::make_unique<audio::ManualSink>();
            sink = s.get();
            return s;
        };
        output = std::make_unique<AudioOutput>(std::move(options));
        output->AudioInit(-1, -1, -1);
        sounds = std::make_unique<TAudioManager>(*output);
        ScreenReaderParts parts;
        // Both the reader back end and the own voice forward into spokenTo, so speech from either
        // path is recorded in one place.
        parts.makeReaderBackend = [this] { return std::make_unique<Forward>(spokenTo); };
        parts.makeOwnVoice = [this] { return std::make_unique<Forward>(spokenTo); };
        parts.probe = std::make_unique<FixedProbe>(true);
        reader = std::make_unique<ScreenReader>(std::move(parts));
        reader->SetSpeechMode(1);
        speech = std::make_unique<TSpeech>(*reader);
        // One plain text and one with a bracketed list of forms and a %d placeholder, so lookups
        // and formatted texts can both be exercised.
        lang.Table = std::map<std::string, std::string>{{"_app_hi", "Hello"}, {"_app_n", "[one|few|many] %d"}};
    }

    void registerAll()
    {
        // Problems found while registering become entries of reports instead of stopping the
        // registration.
        ApiRegistrar registrar(script, [this](const std::string& place, const std::string& message) {
            reports.push_back(place + ": " + message);
        });
        // The API objects are members so they outlive registerAll.
        configApi = std::make_unique<ConfigApi>(&config);
        audioApi = std::make_unique<AudioApi>(sounds.get());
        speechApi = std::make_unique<SpeechApi>(speech.get());
        // The second port is left null; the refresh callback only counts.
        langApi = std::make_unique<LangApi>(LangPorts{&lang, nullptr, [this] { ++textRefreshes; }});
        userApi = std::make_unique<UserInfoApi>(&user);
        // Every API binds into one shared ApiBindings, and each registerPart call registers the
        // named part from that set.
        ApiBindings b;
        // FunctionsApi and NotificationsApi are temporaries, used only to bind.
        FunctionsApi(FunctionPorts{}).bind(b);
        NotificationsApi(&notifications).bind(b);
        configApi->bind(b);
        audioApi->bind(b);
        speechApi->bind(b);
        langApi->bind(b);
        userApi->bind(b);
        for (const char* part : {"types", "functions", "userinfo", "config", "audio", "images", "lang",
                                 "notifications", "speech"})
            registrar.registerPart(part, b);
        script.addObject("Me", userApi->meValue());
        // A test-only procedure that records its string argument; it returns an empty Variant
        // because it has no result.
        script.addFunction("procedure Print(const s: string);", [this](engine::HostCall& c) {
            printed.push_back(c.args[0].toString());
            return engine::Variant();
        });
    }

    std::string run(const std::string& source)
    {
        // The source is replaced each call. execute is skipped when build fails. The result is ""
        // on success, otherwise the error message and its position.
        script.setLines(source);
        if (!script.build() || !script.execute())
            return script.errorMessage() + " at " + script.errorPos();
        return {};
    }

    std::vector<std::string> spoken()
    {
        // Waits until the reader is idle so speech the script queued has reached spokenTo.
        reader->waitIdle();
        std::vector<std::string> texts;
        // Only Speak events count; other event kinds recorded by the back end are skipped.
        for (const auto& e : spokenTo.events())
            if (e.kind == speech::RecordingBackend::Event::Speak)
                texts.push_back(e.text);
        return texts;
    }
};

} // namespace qv::test
