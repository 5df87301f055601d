// The application's long-lived objects and their wiring: the configuration
// "app", the language, the user record, audio, the interface list with the
// main interface, and the request thread over the XMPP client. The main
// window creates and frees them by part name in its fixed order. The window
// and the interfaces reach the application through its role objects: the
// session, the windows, the voice, the downloads and the program factory.
#pragma once

#include "app/app_downloads.h"
#include "app/app_programs.h"
#include "app/app_session.h"
#include "app/app_voice.h"
#include "app/app_windows.h"
#include "app/lmain.h"
#include "audio/screenreader.h"
#include "core/temp_folder.h"
#include "scripthost/interfaces/custom_interf.h"
#include "scripthost/interfaces/interface_list.h"
#include "scripthost/interfaces/push_router.h"
#include "service/xmpp/service_settings.h"

#include <functional>
#include <memory>
#include <string>

namespace qv {

class AppScriptServices;
class AudioOutput;
enum class SelfEvent : std::uint8_t;
class TSpeech;
class InvisibilityCap;
class RequestBridge;
class TAudioManager;
class TAudioRecorder;
class TConfigManager;
class TConfigParam;
class TLang;
class TUserInfo;

class AppServices final : public MainFormParts, public MainFormGames {
public:
    explicit AppServices(ServiceSettings settings = ServiceSettings::fromEnvironment());
    ~AppServices() override;
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    // The main window's roles.
    MainFormHost formHost() { return {*this, m_voice, m_session, *this, m_downloads}; }
    void attach(TMainForm& form) override { m_form = &form; }
    void detach(TMainForm& form) override;
    void create(std::string_view part) override;
    void destroy(std::string_view part) override;
    void closing() override;
    void refreshTexts(bool shown) override;
    MessageOwner* mainMessageOwner() override { return m_windows.mainMessageOwner(); }

    // The roles, each living as long as the application.
    AppSession& session() { return m_session; }
    AppWindows& windows() { return m_windows; }
    AppVoice& voice() { return m_voice; }
    AppDownloads& downloads() { return m_downloads; }
    AppPrograms& programs() { return m_programs; }

    // Builds the screen reader's parts (tests give recording back ends); by
    // default speech-dispatcher, the accessibility bus and our own voice.
    void setSpeechParts(std::function<ScreenReaderParts()> parts) { m_speechParts = std::move(parts); }
    // Opens web pages (the browser by default; tests record).
    void setLauncher(std::function<bool(const std::string&)> launch) { m_launch = std::move(launch); }
    bool launch(const std::string& url) const { return m_launch(url); }

    // The objects, while they exist (null before their creation and after their end).
    TMainForm* form() const { return m_form; }
    TUserInfo* user() const { return m_user.get(); }
    TConfigManager* config() const { return m_config.get(); }
    TLang* language() const { return m_lang.get(); }
    InterfaceList* interfaces() const { return m_interfaces.get(); }
    TCustomInterf* mainInterf() const { return m_main; }
    RequestBridge* bridge() const { return m_bridge.get(); }
    InvisibilityCap* cap() const { return m_cap.get(); }
    ScreenReader* screenReader() const { return m_reader.get(); }
    TSpeech* speechObject() const { return m_speechObject.get(); }
    AudioOutput* audioOutput() const { return m_audio.get(); }
    TAudioRecorder* recorder() const { return m_recorder.get(); }
    const ServiceSettings& settings() const { return m_settings; }
    // OpenUrl of a script: a page of the service opens signed in (with a token).
    bool OpenUrl(TCustomInterf& caller, const std::string& url);
    // "https://" and the service's web host.
    std::string webAddress() const;
    // A parameter of section "init", null when it is not registered.
    TConfigParam* initParam(std::string_view name) const;
    // A text of section "init", "" when it is not registered.
    std::string initText(std::string_view name) const;
    bool initBool(std::string_view name) const;
    // Writes the configuration "app"; a failure is logged.
    void saveConfig();

private:
    void createSpeech();
    void destroySpeech();
    void applySpeechSettings();
    void createConfig();
    void createUser();
    void runitsChanged(std::int32_t newValue, std::int32_t delta, bool announce);
    void createMainInterface();
    // What the service's pushes change outside the main interface.
    PushHandlers mainPushHandlers();
    void doLanguageChanged(TConfigParam& param);
    void doAudioDeviceOutChanged();
    void doAudioDeviceInChanged(TConfigParam& param);
    void doAudioVolumeOutChanged(TConfigParam& param);
    void doAudioVolumeInChanged(TConfigParam& param);

    ServiceSettings m_settings;
    TMainForm* m_form = nullptr;
    TTempFolderUse m_temp; // held from the folders' creation to the shutdown
    AppVoice m_voice;
    AppSession m_session{*this};
    AppWindows m_windows{*this};
    AppDownloads m_downloads{*this};
    AppPrograms m_programs{m_context};
    std::function<ScreenReaderParts()> m_speechParts;
    std::function<bool(const std::string&)> m_launch;
    std::unique_ptr<AudioOutput> m_audio;
    std::unique_ptr<ScreenReader> m_reader;
    std::unique_ptr<TSpeech> m_speechObject;
    std::unique_ptr<QObject> m_monitor; // the focus monitor
    std::unique_ptr<TLang> m_lang;
    std::unique_ptr<TAudioManager> m_sounds;
    std::unique_ptr<TAudioRecorder> m_recorder;
    std::unique_ptr<TConfigManager> m_config;
    std::unique_ptr<TUserInfo> m_user;
    std::unique_ptr<InvisibilityCap> m_cap;
    std::unique_ptr<InterfaceList> m_interfaces;
    InterfaceContext m_context;
    TCustomInterf* m_main = nullptr;
    std::unique_ptr<RequestBridge> m_bridge;
    // What the host API reaches; outlives the interfaces.
    std::unique_ptr<AppScriptServices> m_scriptServices;
};

} // namespace qv
