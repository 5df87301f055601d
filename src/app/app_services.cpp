/*
 * Creates, wires and frees the application's long-lived objects by part name. create and destroy
 * each take one part text and run it under guardedPart, so a throwing part is only logged; an
 * unknown name does nothing. The parts depend on their order: "sounds" and "recorder" dereference
 * m_audio, "config" dereferences m_lang, and "main_interf" and "request" dereference m_form, with
 * "main_interf" also using m_interfaces. The handlers, ports and slots handed out capture this and
 * read the form, bridge, main interface or configuration at call time, not when they are made. The
 * destructor repeats the shutdown's frees for whatever the window left.
 */
#include "app/app_services.h"
#include "app/script_services.h"

#include "app/focus_monitor.h"
#include "app/invisibility_cap.h"
#include "app/open_url.h"
#include "app/request_bridge.h"
#include "audio/audio_manager.h"
#include "audio/audio_output.h"
#include "audio/audio_recorder.h"
#include "audio/talker.h"
#include "core/files.h"
#include "core/funcs_lang.h"
#include "core/funcs_system.h"
#include "core/glob.h"
#include "core/init_params.h"
#include "core/lang.h"
#include "core/log.h"
#include "core/packing.h"
#include "core/resources.h"
#include "core/userinfo.h"
#include "platform/folders.h"
#include "scripthost/controls/crosscontrols_basic.h"
#include "scripthost/interfaces/cap_table.h"
#include "scripthost/interfaces/interface_list.h"
#include "scripthost/interfaces/main_interf.h"

#include <exception>
#include <utility>

namespace qv {

namespace {

// A failing part is logged and the start goes on: the window must come up so
// the user can at least read what went wrong and quit.
template <typename Fn>
void guardedPart(std::string_view part, Fn&& fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        // Only std::exception and its subclasses are caught; anything else thrown escapes to the
        // caller.
        writeLog("Start-up part " + std::string(part) + ": " + e.what());
    }
}

} // namespace

AppServices::AppServices(ServiceSettings settings)
    : m_settings(std::move(settings))
{
    m_launch = [](const std::string& url) { return LaunchURL(url, false); };
    // The hosts point at the role members, which are all built before this body runs and live as
    // long as this object.
    m_context.hosts = {&m_session, &m_windows, &m_voice, &m_downloads, &m_programs};
    // The script services are made only after the context's hosts are set, and the context then
    // exposes that one object both as its services and as its session.
    m_scriptServices = std::make_unique<AppScriptServices>(*this);
    m_context.services = m_scriptServices.get();
    m_context.session = m_scriptServices.get();
}

AppServices::~AppServices()
{
    // Whatever the window's shutdown did not free goes in the same order.
    m_main = nullptr;
    if (m_interfaces)
        m_interfaces->clear();
    m_bridge.reset();
    m_programs.clearRegistry();
    m_cap.reset();
    m_user.reset();
    // The voice lets go of the sounds before the manager is freed, and of the language before
    // m_lang is freed below.
    m_voice.attachSounds(nullptr);
    m_sounds.reset();
    destroySpeech();
    m_recorder.reset();
    m_voice.attachLanguage(nullptr);
    m_lang.reset();
    m_config.reset();
    m_interfaces.reset();
    m_windows.forgetOwners();
    // AudioFree runs last, after the sounds, the recorder and the screen reader built on this
    // output are gone.
    if (m_audio)
        m_audio->AudioFree();
}

void AppServices::create(std::string_view part)
{
    guardedPart(part, [&] {
        if (part == "system_language") {
            SystemLanguage = GetSystemLanguage();
        } else if (part == "folders") {
            // The returned temp-folder use is held until destroy("temp_folder") ends it and
            // removes the folder.
            m_temp = InitFolders();
        } else if (part == "audio") {
            audio::EngineOptions options;
            // The settings' device list without loading the sound system.
            if (const std::string dir = executableDir(); !dir.empty())
                options.deviceListHelper = dir + "/qv-audio-devices";
            m_audio = std::make_unique<AudioOutput>(std::move(options));
            m_audio->AudioInit(-1, -1, -1);
        } else if (part == "interface_list") {
            m_interfaces = std::make_unique<InterfaceList>();
            // The context's list is set here and cleared in destroy("interface_list") before the
            // list is freed.
            m_context.list = m_interfaces.get();
        } else if (part == "speech") {
            createSpeech();
        } else if (part == "lang") {
            m_lang = std::make_unique<TLang>(SystemLanguage);
            // createUser and the focus monitor read this language through m_voice.langView().
            m_voice.attachLanguage(m_lang.get());
        } else if (part == "sounds") {
            // Needs the "audio" part: the manager is built on *m_audio.
            m_sounds = std::make_unique<TAudioManager>(*m_audio);
            m_voice.attachSounds(m_sounds.get());
        } else if (part == "recorder") {
            m_recorder = std::make_unique<TAudioRecorder>(*m_audio);
        } else if (part == "config") {
            createConfig();
        } else if (part == "sounds_volume") {
            // Without the configuration or the sounds, nothing is set.
            if (const TConfigParam* p = initParam("audiodevice_out_volume"); p && m_sounds)
                m_sounds->SetVolume(p->AsFloat());
        } else if (part == "lang_init") {
            if (const TConfigParam* p = initParam("language"); p && m_lang)
                m_lang->Init(p->AsInt());
        } else if (part == "user") {
            createUser();
        } else if (part == "main_interf") {
            createMainInterface();
        } else if (part == "request") {
            // The bridge gets *m_form, so the window must be attached first. Its server messages
            // reach the main interface only while m_main is a TMainInterf.
            m_bridge = std::make_unique<RequestBridge>(*this, *m_form, m_settings);
            m_bridge->onServerMessage = [this](const std::string& from, const std::string& text) {
                if (auto* main = dynamic_cast<TMainInterf*>(m_main))
                    main->DoServerMessage(from, text);
            };
            // The answers to the user's friend requests take the pushes' way.
            const auto toMain = [this](void (TMainInterf::*handler)(std::string_view)) {
                // Turns a TMainInterf member taking text into a callback that looks up m_main at
                // each call, so a replaced or absent main interface is handled.
                return [this, handler](const std::string& text) {
                    if (auto* main = dynamic_cast<TMainInterf*>(m_main))
                        (main->*handler)(text);
                };
            };
            m_bridge->onFriendAdded = toMain(&TMainInterf::FriendAdded);
            m_bridge->onFriendRemoved = toMain(&TMainInterf::FriendRemoved);
            m_bridge->start();
        }
    });
}

void AppServices::destroy(std::string_view part)
{
    guardedPart(part, [&] {
        if (part == "interfaces") {
            // m_main is cleared before the list frees the interfaces, so no callback reaches a
            // freed main interface through it.
            m_main = nullptr;
            if (m_interfaces)
                m_interfaces->clear();
        } else if (part == "request") {
            m_bridge.reset();
        } else if (part == "sounds") {
            m_voice.attachSounds(nullptr);
            m_sounds.reset();
        } else if (part == "speech") {
            destroySpeech();
        } else if (part == "lang") {
            m_voice.attachLanguage(nullptr);
            m_lang.reset();
        } else if (part == "user") {
            // The cap is built on *m_user, and the user's OnInvisibleChanging calls into m_cap, so
            // the two go together, cap first.
            m_cap.reset();
            m_user.reset();
        } else if (part == "config") {
            m_config.reset();
        } else if (part == "recorder") {
            m_recorder.reset();
        } else if (part == "script_objects") {
            m_programs.clearRegistry();
        } else if (part == "temp_folder") {
            m_temp.EndAndRemove();
        } else if (part == "interface_list") {
            // The context forgets the list before the list is freed.
            m_context.list = nullptr;
            m_interfaces.reset();
        } else if (part == "message_queue") {
            m_windows.forgetOwners();
        }
    });
}

void AppServices::createSpeech()
{
    // With no parts builder set, the reader starts from default parts. A missing engine is then
    // filled with the audio output's engine, if "audio" exists.
    ScreenReaderParts parts = m_speechParts ? m_speechParts() : ScreenReaderParts{};
    if (!parts.engine && m_audio)
        parts.engine = &m_audio->engine();
    m_reader = std::make_unique<ScreenReader>(std::move(parts));
    m_speechObject = std::make_unique<TSpeech>(*m_reader);
    FocusMonitor focus =
        StartFocusMonitor(*m_reader, [this](const std::string& key) { return m_voice.langView().get(key); });
    m_monitor = std::move(focus.monitor);
    // The monitor's delayer moves into the reader; destroySpeech clears it again before the
    // monitor is freed.
    m_reader->setDelayer(std::move(focus.delayer));
    m_voice.attachReader(m_reader.get());
}

void AppServices::destroySpeech()
{
    // The reverse of createSpeech: the voice stops using the reader and the reader drops the
    // monitor's delayer. Only then are the monitor, the speech object and the reader freed.
    m_voice.attachReader(nullptr);
    if (m_reader)
        m_reader->setDelayer({});
    m_monitor.reset();
    m_speechObject.reset();
    m_reader.reset();
}

void AppServices::applySpeechSettings()
{
    // Called from createConfig and from the speech handlers; with no reader or no configuration it
    // does nothing. A parameter that is not registered leaves SpeechSettings' own default.
    if (!m_reader || !m_config)
        return;
    SpeechSettings settings;
    if (const TConfigParam* p = initParam("speech_mode"))
        settings.speechMode = p->AsInt();
    if (const TConfigParam* p = initParam("speech_volume"))
        settings.volume = p->AsFloat();
    if (const TConfigParam* p = initParam("speech_rate"))
        settings.rate = p->AsFloat();
    m_reader->applySettings(settings);
}

// The window goes: whatever still refers to it goes first, in the shutdown's order.
void AppServices::detach(TMainForm& form)
{
    // A window other than the attached one is ignored.
    if (m_form != &form)
        return;
    destroy("interfaces");
    destroy("request");
    // m_form is cleared only after the interfaces and the bridge, which were built on the window,
    // are gone.
    m_form = nullptr;
}

void AppServices::createConfig()
{
    m_config = std::make_unique<TConfigManager>("app");
    TInitDeviceLists devices;
    // Without an audio output, the device lists are left as TInitDeviceLists has them.
    if (AudioOutput* audio = m_audio.get()) {
        // Each list is made when first needed: a stored device to find, the settings shown.
        const auto lister = [audio](int (AudioOutput::*list)(std::vector<std::string>&) const) {
            return [audio, list] {
                TStringArray items;
                (audio->*list)(items);
                if (items.empty())
                    items.push_back("default");
                return items;
            };
        };
        devices.ListOutputDevices = lister(&AudioOutput::ListOutputDevices);
        devices.ListInputDevices = lister(&AudioOutput::ListInputDevices);
        devices.ListInputSources = lister(&AudioOutput::ListInputSources);
    }
    TInitHandlers handlers;
    handlers.Language = [this](TConfigParam& p, const TConfigValue&) { doLanguageChanged(p); };
    handlers.SpeechMode = [this](TConfigParam&, const TConfigValue&) { applySpeechSettings(); };
    // Volume and rate share the mode's handler: a change to any of the three re-reads all three
    // through applySpeechSettings.
    handlers.SpeechVolume = handlers.SpeechMode;
    handlers.SpeechRate = handlers.SpeechMode;
    handlers.CountUnreadNotifications = [this](TConfigParam&, const TConfigValue&) {
        m_windows.fireMainEvent(SelfEvent::Notification);
    };
    handlers.AudioDeviceOut = [this](TConfigParam&, const TConfigValue&) { doAudioDeviceOutChanged(); };
    handlers.AudioVolumeOut = [this](TConfigParam& p, const TConfigValue&) { doAudioVolumeOutChanged(p); };
    handlers.AudioVolumeIn = [this](TConfigParam& p, const TConfigValue&) { doAudioVolumeInChanged(p); };
    handlers.AudioDeviceIn = [this](TConfigParam& p, const TConfigValue&) { doAudioDeviceInChanged(p); };
    handlers.AudioChannelIn = [this](TConfigParam& p, const TConfigValue&) {
        // The setting counts from 1, so the audio layer gets it minus one: setting 3 switches to
        // input 2, and setting 0 gives -1.
        if (m_audio)
            m_audio->SwitchRecordInput(p.AsInt() - 1);
    };
    // Needs "lang": *m_lang is dereferenced here.
    RegisterInitParams(*m_config, *m_lang, SystemLanguage, devices, handlers);
    try {
        m_config->Load(false);
    } catch (const std::exception& e) {
        // The defaults serve; the speech settings below must still apply.
        writeLog(std::string("The settings could not be read: ") + e.what());
    }
    applySpeechSettings();
}

// An announced change (a push, a game's result) also re-checks the bets of
// the tables, which may now be above the user's runits.
void AppServices::runitsChanged(std::int32_t newValue, std::int32_t delta, bool announce)
{
    // The window gets every change, announced or not; only announced changes reach CheckBets.
    if (m_form)
        m_form->doUserRunitsChange(newValue, delta, announce);
    if (auto* main = dynamic_cast<TMainInterf*>(m_main); main && announce)
        main->CheckBets(newValue);
}

void AppServices::createUser()
{
    // The record starts with the language code the voice holds now; doLanguageChanged updates
    // LangCode later.
    m_user = std::make_unique<TUserInfo>(m_voice.langView().code());
    m_user->OnRunitsChange = [this](TUserInfo&, std::int32_t newValue, std::int32_t delta, bool announce) {
        runitsChanged(newValue, delta, announce);
    };
    InvisibilityCapPorts ports;
    ports.queueMessage = [this](const std::string& text, std::vector<std::string> buttons, MessageResult result,
                                TMessageType type) {
        // The message is queued under the main interface's owner; with no window it is dropped.
        if (m_form)
            m_form->messages().QueueMessage(mainMessageOwner(), text, std::move(buttons), std::move(result), type, {});
    };
    // The request goes through the main interface. The reply reaches the cap only if the cap still
    // exists when the reply arrives.
    ports.requestCap = [this] {
        if (m_main)
            m_main->SendRequest("invcapwear",
                                [this](TReqStatus status, const std::string&, const std::string& reply) {
                                    if (m_cap)
                                        m_cap->CapWearResult(status, reply);
                                },
                                {});
    };
    ports.resendPresence = [this] {
        if (m_bridge)
            m_bridge->ResendPresence();
    };
    ports.updateTitle = [this] {
        if (m_form)
            m_form->UpdateTitle();
    };
    ports.followAtTables = [this](bool invisible) {
        // Interface 0 is left out. Every later interface that is an ICapTable follows the cap's
        // state, and m_interfaces is re-checked on each pass.
        for (std::size_t i = 1; m_interfaces && i < m_interfaces->size(); ++i)
            if (auto* table = dynamic_cast<ICapTable*>(m_interfaces->at(i)))
                table->followInvisibilityCap(invisible);
    };
    ports.storeState = [this](bool invisible) {
        if (!m_config)
            return;
        // The state is stored under "invisible" in section init and written out at once.
        m_config->Sections(InitSectionName).SetParam("invisible", invisible);
        saveConfig();
    };
    m_cap = std::make_unique<InvisibilityCap>(*m_user, m_voice.langView(), m_voice.sounds(), m_voice.speech(),
                                              std::move(ports));
    // Set only after the cap exists, because the handler calls m_cap; the cap gets the allow flag
    // by reference.
    m_user->OnInvisibleChanging = [this](TUserInfo&, bool& allow) { m_cap->UserInvisibleChanging(allow); };
}

void AppServices::createMainInterface()
{
    // Needs the window attached and "interface_list" done: the form's right panel and friends menu
    // are read, and m_interfaces is dereferenced.
    auto main = std::make_unique<TMainInterf>(m_context, m_form, m_form->RightPanel, m_form->FriendsMenu);
    main->pushHandlers() = mainPushHandlers();
    // The list owns the interface, and m_main only points into it, so m_main must be cleared
    // before the list frees it.
    m_main = &m_interfaces->add("mwnd_qv", std::move(main));
    // The friends list's events reach whichever main interface is current.
    const auto forward = [this](void (TMainInterf::*event)()) {
        // Turns a TMainInterf member with no arguments into a slot that ignores the friend's text
        // and calls the member on m_main when the signal fires.
        return [this, event](const QString&) {
            if (auto* main = dynamic_cast<TMainInterf*>(m_main))
                (main->*event)();
        };
    };
    // The form is also the context object, so Qt drops these connections when the window is
    // destroyed.
    QObject::connect(m_form, &TMainForm::friendClicked, m_form, forward(&TMainInterf::FriendClicked));
    QObject::connect(m_form, &TMainForm::friendSelected, m_form, forward(&TMainInterf::FriendSelected));
    QObject::connect(m_form, &TMainForm::friendsMenuRequested, m_form, forward(&TMainInterf::RebuildFriendsMenu));
}

PushHandlers AppServices::mainPushHandlers()
{
    PushHandlers h;
    h.presenceOnSite = [this](const std::string& user) {
        if (m_bridge)
            m_bridge->PresenceOnSite(user);
    };
    h.unreadNotifications = [this](std::uint32_t count) {
        // With no configuration, or no such parameter, the count is dropped.
        if (TConfigParam* p = initParam("count_unread_notifications"))
            p->SetValue(count);
    };
    h.runits = [this](std::int32_t total, std::int32_t change) {
        // The change is announced first, through the window and the bets check.
        runitsChanged(total, change, true);
        if (!m_user)
            return;
        // The window has announced the pushed change; the record only takes the total.
        auto announce = std::exchange(m_user->OnRunitsChange, {});
        m_user->UpdateRunits(total, false);
        m_user->OnRunitsChange = std::move(announce);
    };
    return h;
}

void AppServices::refreshTexts(bool shown)
{
    if (m_interfaces)
        for (std::size_t i = 0; i < m_interfaces->size(); ++i)
            m_interfaces->at(i)->SetTextControls();
    // The friends list is refreshed only when the window is shown and a bridge exists.
    if (shown && m_bridge)
        m_bridge->RefreshFriends();
}

void AppServices::closing()
{
    AppClosing = true;
}

std::string AppServices::webAddress() const
{
    return "https://" + m_settings.domain;
}

bool AppServices::OpenUrl(TCustomInterf& caller, const std::string& url)
{
    // The context carries the online states and two callbacks. requestToken fails at once when no
    // main interface can send getauthtoken.
    OpenUrlContext context;
    context.webAddress = webAddress();
    context.callerOnline = caller.isOnline();
    context.sessionOnline = m_bridge && m_bridge->GetReadyState() == ReadyState::Online;
    context.requestToken = [this](const std::string& query, TReqResultEvent result) {
        return m_main && m_main->SendRequest("getauthtoken", std::move(result), {query});
    };
    context.launch = m_launch;
    return qv::OpenUrl(url, context);
}

void AppServices::saveConfig()
{
    try {
        // Dereferences m_config; the callers in this file check for the configuration first.
        m_config->Save();
    } catch (const std::exception& e) {
        writeLog(std::string("The settings could not be saved: ") + e.what());
    }
}

TConfigParam* AppServices::initParam(std::string_view name) const
{
    // Null before "config", after its end, and for a name that is not registered.
    return m_config ? m_config->Sections(InitSectionName).FindParam(name) : nullptr;
}

std::string AppServices::initText(std::string_view name) const
{
    const TConfigParam* p = initParam(name);
    return p ? p->AsString() : std::string();
}

bool AppServices::initBool(std::string_view name) const
{
    const TConfigParam* p = initParam(name);
    // A parameter that is not registered, or no configuration, reads as false.
    return p && p->AsBool();
}

void AppServices::doLanguageChanged(TConfigParam& param)
{
    if (!m_lang)
        return;
    // A failed Init is only logged and the rest still runs, so the user, the window and the
    // interfaces pick up whatever code m_lang then holds.
    try {
        m_lang->Init(param.AsInt());
    } catch (const std::exception& e) {
        writeLog(std::string("Language not changed: ") + e.what());
    }
    if (m_user)
        m_user->LangCode = m_lang->Code;
    if (m_form)
        m_form->SetTextControls();
    if (m_interfaces)
        for (std::size_t i = 0; i < m_interfaces->size(); ++i)
            if (TSelf* panel = m_interfaces->at(i)->rootPanel())
                panel->fireEvent(SelfEvent::LanguageChanged);
}

void AppServices::doAudioDeviceOutChanged()
{
    if (!m_audio || !m_config)
        return;
    // Entry 0 of each list is the default device, which the audio layer calls -1.
    const auto device = [this](std::string_view name) {
        const TConfigParam* p = initParam(name);
        // A parameter that is not registered counts as the default, -1; setting 2 gives device 1.
        return p ? p->AsInt() - 1 : -1;
    };
    // Every loaded sound goes first: its samples belong to the device that closes.
    if (m_sounds)
        m_sounds->Clear();
    if (m_interfaces)
        for (std::size_t i = 0; i < m_interfaces->size(); ++i)
            if (TAudioManager* sounds = m_interfaces->at(i)->audioManager())
                sounds->Clear();
    // The stored input device and channel are passed along with the output.
    m_audio->SwitchOutputDevice(device("audiodevice_out"), device("audiodevice_in"), device("audiochannel_in"));
    // The reader is told its output was reset only after the switch.
    if (m_reader)
        m_reader->outputReset();
}

void AppServices::doAudioDeviceInChanged(TConfigParam& param)
{
    if (!m_audio)
        return;
    const int wanted = param.AsInt() - 1;
    // SwitchRecordDevice returns the device actually in use, which is compared with the one asked
    // for.
    const int inUse = m_audio->SwitchRecordDevice(wanted);
    // A device that failed to open leaves the previous one, and the setting says so.
    if (inUse != wanted)
        param.SetValue(static_cast<std::int32_t>(inUse + 1));
    if (TConfigParam* channel = initParam("audiochannel_in")) {
        // The channel choices are re-listed from the device now in use and replace EnumItems, and
        // EnumSource is set to null.
        TStringArray inputs;
        m_audio->ListInputSources(inputs);
        channel->EnumItems = inputs;
        channel->EnumSource = nullptr;
    }
}

void AppServices::doAudioVolumeOutChanged(TConfigParam& param)
{
    if (m_sounds)
        m_sounds->SetVolume(param.AsFloat());
    // One setting drives the application's sounds and each interface's own audio manager.
    if (m_interfaces)
        for (std::size_t i = 0; i < m_interfaces->size(); ++i)
            if (TAudioManager* sounds = m_interfaces->at(i)->audioManager())
                sounds->SetVolume(param.AsFloat());
}

void AppServices::doAudioVolumeInChanged(TConfigParam& param)
{
    if (m_recorder)
        m_recorder->SetVolume(param.AsFloat());
}

} // namespace qv
