/*
 * Builds and registers the host API of one interface. The constructor takes the painter,
 * configuration, speech, user and language from the services where they exist and passes null
 * otherwise, making its own painter when none is given. The register methods bind each area into
 * the shared bindings and then register named parts through the registrar. Their order matters:
 * registerMenusAndRoster needs the controls binder from registerControls, and registerSelf
 * dereferences the roster binder that registerMenusAndRoster creates.
 */
#include "scripthost/api/interface_api.h"

#include "audio/audio_manager.h"
#include "core/funcs_lang.h"
#include "engine/script.h"
#include "scripthost/api/audio_api.h"
#include "scripthost/api/config_api.h"
#include "scripthost/api/controls_api.h"
#include "scripthost/api/functions_api.h"
#include "scripthost/api/host_objects.h"
#include "scripthost/api/images_api.h"
#include "scripthost/api/notifications.h"
#include "scripthost/api/notifications_api.h"
#include "scripthost/api/roster_api.h"
#include "scripthost/api/script_events.h"
#include "scripthost/api/script_services.h"
#include "scripthost/api/self_api.h"
#include "scripthost/api/speech_lang_api.h"
#include "scripthost/api/surface_api.h"
#include "scripthost/api/userinfo_api.h"
#include "scripthost/controls/crosscontrols_basic.h"
#include "scripthost/drawing/painter.h"
#include "scripthost/interfaces/custom_interf.h"
#include "scripthost/interfaces/interface_list.h"

namespace qv {

namespace {

using engine::Variant;

// The interface's own strings, asked before the language table.
class InterfaceStrings final : public TLangStrings {
public:
    explicit InterfaceStrings(const TCustomInterf& interf)
        : m_interf(interf)
    { }
    // A key the interface lacks and an empty entry both give an empty string.
    std::string FindLangString(std::string_view key) const override
    {
        const std::string* text = m_interf.InterfaceString(key);
        return text ? *text : std::string();
    }

private:
    const TCustomInterf& m_interf;
};

ApiErrorReport reportFor(TCustomInterf& interf)
{
    // The report holds the interface by reference, so it is valid only while the interface lives.
    return [&interf](const std::string& place, const std::string& message) { interf.ShowScriptError(place, message); };
}

} // namespace

InterfaceApi::InterfaceApi(TCustomInterf& interf, engine::TfsScript& script, IScriptServices* services,
                           IScriptSession* session, TAudioManager* audio, TImageManager* images)
    : m_interf(interf)
    , m_services(services)
    , m_session(session)
    , m_registrar(script, reportFor(interf))
{
    TPainter* painter = services ? services->painter() : nullptr;
    if (!painter) {
        // m_ownPainter is declared before m_images, so this painter is destroyed after the binder
        // that points at it.
        m_ownPainter = std::make_unique<TPainter>();
        painter = m_ownPainter.get();
    }
    m_audio = std::make_unique<AudioApi>(audio);
    m_config = std::make_unique<ConfigApi>(services ? services->appConfig() : nullptr);
    m_config->setFileFailureNotice(
        [&interf](std::string_view key, const std::string& argument) { interf.ShowErrorText(key, argument); });
    m_images = std::make_unique<ImagesApi>(painter, images);
    m_speech = std::make_unique<SpeechApi>(services ? services->speech() : nullptr);
    m_user = std::make_unique<UserInfoApi>(services ? services->user() : nullptr);
    m_strings = std::make_unique<InterfaceStrings>(interf);
    // Without services the refresh callback does nothing.
    m_lang =
        std::make_unique<LangApi>(LangPorts{services ? services->language() : nullptr, m_strings.get(), [services] {
                                                if (services)
                                                    services->refreshTexts();
                                            }});
}

InterfaceApi::~InterfaceApi() = default;

void InterfaceApi::registerPart(std::string_view name)
{
    m_registrar.registerPart(name, m_bindings);
}

void InterfaceApi::registerTypes()
{
    // The constant is bound only when there are services and their web host is not empty.
    if (m_services && !m_services->webHost().empty())
        m_bindings.constant("_host", Variant(m_services->webHost()));
    registerPart("types");
}

void InterfaceApi::registerServices()
{
    TCustomInterf& i = m_interf;
    IScriptServices* services = m_services;
    FunctionPorts ports;
    ports.showMessage = [&i](ScriptMessageBox box) { return i.ShowScriptMessage(std::move(box)); };
    ports.mainPanel = [&i] {
        // The root panel of the first interface in the list; nil when the list is empty or that
        // interface has no root panel.
        TSelf* panel = i.interfaceList().size() > 0 ? i.interfaceList().at(0)->rootPanel() : nullptr;
        return panel ? panel->scriptValue() : Variant::nil();
    };
    ports.findInterface = [&i](const std::string& name) {
        TSelf* panel = i.FindInterfaceSelf(name);
        return panel ? panel->scriptValue() : Variant::nil();
    };
    ports.test = [&i] { return i.Test(); };
    ports.gameServerModeText = [&i](std::int64_t mode) {
        // Modes 0 to 5 pass through; any other value, such as -1 or 9, is mapped to 6.
        return i.GameServerModeToString(mode >= 0 && mode <= 5 ? static_cast<int>(mode) : 6);
    };
    ports.transliterate = [services](const std::string& text) {
        TConfigManager* config = services ? services->appConfig() : nullptr;
        TLang* lang = services ? services->language() : nullptr;
        // Without a configuration or a language the text comes back unchanged.
        return config && lang ? TranslitRus2Lat(text, *config, *lang) : text;
    };
    ports.beep = [services] {
        if (services)
            services->beep();
    };
    TNotifications* notifications = services ? services->notifications() : nullptr;
    ports.freeObject = [&i, notifications](const Variant& object) {
        const engine::ObjCell* cell = object.rawCell();
        // A notification goes back to its registry through Remove; HostObjectRef makes a freed one
        // a script error.
        if (notifications && cell->className == "TNotification") {
            notifications->Remove(HostObjectRef<TNotification>(object, "TNotification"));
            return;
        }
        // Any other object is freed only when the script made it; host objects are left alone.
        if (TScriptObject* own = ScriptObjectOf(*i.program().engineScript(), object))
            own->free();
    };
    FunctionsApi(std::move(ports)).bind(m_bindings);
    m_user->bind(m_bindings);
    m_config->bind(m_bindings);
    m_audio->bind(m_bindings);
    m_images->bind(m_bindings);
    m_lang->bind(m_bindings);
    NotificationsApi(notifications).bind(m_bindings);
    m_speech->bind(m_bindings);
    // Each binder above is bound before any part is registered; the names follow the order the
    // binders were bound in.
    for (const char* part : {"functions", "userinfo", "config", "audio", "images", "lang", "notifications", "speech"})
        registerPart(part);
}

void InterfaceApi::registerControls()
{
    TCustomInterf& i = m_interf;
    ControlPorts ports;
    ports.host = &i;
    ports.registry = &i.registry();
    ports.uniqueName = [&i] { return i.UniqueName(); };
    ports.mayFocus = [&i] { return i.isShowing() && !i.messageShowing(); };
    ports.delayNextSpeech = [&i] { i.speech().delayNextSpeech(); };
    m_controls = std::make_unique<ControlsApi>(std::move(ports));
    m_controls->bind(m_bindings);
    registerPart("controls");
}

void InterfaceApi::registerDrawing(bool board, bool cards)
{
    // An interface with neither board nor cards registers no drawing part at all.
    if (!board && !cards)
        return;
    SurfaceApi().bind(m_bindings);
    if (m_services)
        m_services->bindDrawing(m_interf, *this, board, cards);
    // "surface" and "board" are registered whenever either flag is set; "cards" only with cards.
    registerPart("surface");
    registerPart("board");
    if (cards)
        registerPart("cards");
}

void InterfaceApi::registerMenusAndRoster()
{
    // m_controls exists only after registerControls, so that call must come first.
    m_controls->bindMenus(m_bindings);
    registerPart("menus");
    // Created here and dereferenced by registerSelf, which must therefore come later.
    m_roster = std::make_unique<RosterApi>(m_session);
    m_roster->bind(m_bindings);
    registerPart("roster");
}

void InterfaceApi::registerSelf()
{
    // The parts are references to this object's binders, which live as long as it does.
    const SelfApi self(m_interf, m_services, m_session, SelfParts{*m_audio, *m_config, *m_user, *m_roster});
    self.bind(m_bindings);
    registerPart("self");
    // The main interface and the dialogs add their members after the base ones.
    if (m_interf.isMainInterface()) {
        self.bindMainMembers(m_bindings);
        registerPart("self.main");
    } else if (m_interf.name().starts_with("dlgs_")) {
        self.bindDialogMembers(m_bindings);
        registerPart("self.dialog");
    }
}

} // namespace qv
