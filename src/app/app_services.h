// The application's long-lived objects and their wiring: the configuration
// "app", the language, the user record, audio, the interface list with the
// main interface, and the request thread over the XMPP client. The main
// window creates and frees them by part name in its fixed order; the
// interfaces reach the application through its roles (interface_seams.h).
#pragma once

#include "app/app_views.h"
#include "app/script_objects.h"
#include "audio/screenreader.h"
#include "app/lmain.h"
#include "scripthost/interfaces/custom_interf.h"
#include "scripthost/interfaces/interface_list.h"
#include "scripthost/interfaces/push_router.h"
#include "scripthost/drawing/tick_source.h"
#include "service/xmpp/service_settings.h"

#include <functional>
#include <map>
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

class AppServices final : public MainFormParts,
                          public MainFormVoice,
                          public MainFormSession,
                          public MainFormGames,
                          public MainFormUpdates,
                          public ISessionHost,
                          public IWindowHost,
                          public ISpeechHost,
                          public IDownloadHost,
                          public IProgramFactory {
public:
    explicit AppServices(ServiceSettings settings = ServiceSettings::fromEnvironment());
    ~AppServices() override;
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    // The main window's roles.
    MainFormHost formHost() { return {*this, *this, *this, *this, *this}; }
    void attach(TMainForm& form) override { m_form = &form; }
    void detach(TMainForm& form) override;
    void create(std::string_view part) override;
    void destroy(std::string_view part) override;
    const LangSource& lang() override { return m_langView; }
    SoundPlayer& sounds() override { return m_soundView; }
    SpeechOutput& speech() override { return m_speech; }
    bool requestConnected() override;
    ReadyState readyState() override;
    void requestDisconnect() override;
    TitleFacts titleFacts() override;
    StatusUser statusUser() override;
    void showLoginForm(bool withParameter) override;
    std::string deleteFileSetting() override;
    void clearDeleteFileSetting() override;
    std::string tempFolder() override;
    void closing() override;
    void refreshTexts(bool shown) override;
    void ping() override;
    MessageOwner* mainMessageOwner() override;
    UpdateOffer updateOffer() override;
    DownloadPolicy updatePolicy() override;
    InstallerStart startInstaller(const std::string& path, bool silent) override;
    void installerStarted(const std::string& path) override;

    // ISessionHost
    TRequest* requestManager() override;
    std::uint32_t userId() const override;
    bool userInvisible() const override;
    std::string accountName() const override;
    bool updaterExists() const override;
    bool connected() const override;
    TUserPresence ownPresence() const override;
    void setOwnPresence(TUserPresence presence) override;
    void disconnect() override;
    void blockedMessageResult(int button) override;

    // IWindowHost
    void setEnabledControls(bool quitEnabled, bool hideEnabled, bool cancelEnabled, bool enabled) override;
    std::uint32_t queueMessage(MessageBoxRequest box) override;
    bool messageShowing() const override;
    void dropMessagesOf(const TCustomInterf* owner) override;
    void openUrl(const QUrl& url) override;
    QWidget* mainWindow() override;
    QWidget* mainMenuBar() override;
    QAction* findMainWindowAction(std::string_view name) override;

    // ISpeechHost
    std::string lang(std::string_view key) override { return m_langView.get(key); }
    std::string langNumber(std::string_view key, std::int64_t number) override;
    void speak(std::string_view text) override { m_speech.speak(text, false); }
    void delayNextSpeech() override;

    // IDownloadHost
    DownloadResult download(const std::string& url, const std::string& target, std::uint64_t expectedSize) override;
    PackFn packer() override;
    UnpackFn unpacker() override;

    // IProgramFactory
    std::unique_ptr<IScriptProgram> createProgram() override;
    std::unique_ptr<TCustomInterf> createInterface(std::string_view kind, std::string_view name,
                                                   TCustomInterf& starter) override;
    ScriptObjectRegistry& registry() override { return m_registry; }
    TickSource& ticks() override { return m_ticks; }

    // Builds the screen reader's parts (tests give recording back ends); by
    // default speech-dispatcher, the accessibility bus and our own voice.
    void setSpeechParts(std::function<ScreenReaderParts()> parts) { m_speechParts = std::move(parts); }
    // Opens web pages (the browser by default; tests record).
    void setLauncher(std::function<bool(const std::string&)> launch) { m_launch = std::move(launch); }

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
    // The message owner standing for an interface (made on first use).
    MessageOwner* ownerOf(const TCustomInterf* interf);
    // Fires an event of an interface's root panel, when it has one.
    void fireMainEvent(SelfEvent which, bool flag = false);
    // OpenUrl of a script: a page of the service opens signed in (with a token).
    bool OpenUrl(TCustomInterf& caller, const std::string& url);
    // "https://" and the service's web host.
    std::string webAddress() const;
    // A parameter of section "init", null when it is not registered.
    TConfigParam* initParam(std::string_view name) const;
    // A text of section "init", "" when it is not registered.
    std::string initText(std::string_view name) const;
    bool initBool(std::string_view name) const;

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
    void applySettingHandlers();
    void doLanguageChanged(TConfigParam& param);
    void doAudioDeviceOutChanged();
    void doAudioDeviceInChanged(TConfigParam& param);
    void doAudioVolumeOutChanged(TConfigParam& param);
    void doAudioVolumeInChanged(TConfigParam& param);
    void saveConfig();

    ServiceSettings m_settings;
    TMainForm* m_form = nullptr;
    LangView m_langView;
    SoundView m_soundView;
    SpeechView m_speech;
    AppObjectRegistry m_registry;
    QtTickSource m_ticks;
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
    std::map<const TCustomInterf*, std::unique_ptr<MessageOwner>> m_owners;
    std::unique_ptr<RequestBridge> m_bridge;
    // What the host API reaches; outlives the interfaces.
    std::unique_ptr<AppScriptServices> m_scriptServices;
};

} // namespace qv
