/*
 * Runs one interface through its life: construction takes an id from the shared context counter
 * and builds an empty script program, and Start records a start name and queues the interface with
 * the request manager. DoStart and startNamed pick either a built-in "QVS" resource or a separate
 * "kind/name" interface. ProcessState, driven by the pump, acts on the current state. Every state
 * change goes through move, which only follows transitions that nextState allows. Teardown
 * detaches from requests and messages, waits for the compiler, unloads the script and then
 * detaches again, because OnClose can queue new work.
 */
#include "scripthost/interfaces/custom_interf.h"

#include "audio/audio_manager.h"
#include "scripthost/api/interface_api.h"
#include "scripthost/drawing/image_manager.h"

#include "core/glob.h"
#include "core/log.h"
#include "core/outside_names.h"
#include "core/resources.h"
#include "engine/script.h"
#include "scripthost/controls/crosscontrols_basic.h"
#include "scripthost/controls/script_menus.h"
#include "scripthost/interfaces/interface_list.h"
#include "service/request/request_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>

namespace qv {

namespace {

// Each byte goes through unsigned char because std::tolower on a negative char value is undefined.
std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string notFound(const std::string& name)
{
    return "Interface is not found: " + name;
}

} // namespace

// The id is read from nextId, and the counter only rises once the name check passes, so a rejected
// name uses up no id. The first interface gets 0.
TCustomInterf::TCustomInterf(InterfaceContext& context, std::string name, QWidget* window, QWidget* parentPanel)
    : m_context(context)
    , m_id(context.nextId)
    , m_name(std::move(name))
    , m_window(window)
    , m_parentPanel(parentPanel)
    , m_cacheFiles(std::make_unique<InterfaceCacheFiles>(m_name, *context.hosts.session, *context.hosts.downloads))
    , m_handBack(std::make_unique<QObject>())
{
    // The name becomes folders for content, cache and compiled scripts.
    if (!isPlainName(m_name))
        throw std::invalid_argument(notFound(m_name));
    ++context.nextId;
    // Recorded once, so a later sign-in or sign-out does not change it.
    m_userIdAtCreation = session().userId();
    m_script = factory().createProgram();
    m_script->setSyntaxType(m_scriptLanguage);
    // Errors of script procedures run by events are reported like any other.
    // Spent step and memory budgets name the interface.
    if (engine::TfsScript* script = m_script->engineScript()) {
        // The handler captures this; m_script, which owns it, is reset in the destructor before
        // the other members go.
        script->setOnError([this](engine::TfsScript& s) { ShowScriptError({}, s.errorMessage()); });
        script->setProgramName(m_name);
    }
}

TCustomInterf::~TCustomInterf()
{
    // Destroy, in order. Derived classes free their own window in their
    // destructor, where their overrides still exist.
    forgetEverywhere();
    // Must come before Unload, because the compiler thread still reads the texts that teardown
    // clears.
    waitForCompiler();
    // A destructor may not let exceptions out, so an Unload failure is only logged.
    try {
        Unload();
    } catch (const std::exception& e) {
        writeLog(m_name + ": " + e.what());
    }
    // The script's OnClose may have queued the interface, a request or a
    // message again; none of them may outlive it.
    forgetEverywhere();
    // Runs after Unload has set m_closing, so the own presence is derived again without this
    // interface.
    UpdateMyPresence();
    m_script.reset();
    m_texts.Clear();
    m_strings.clear();
}

void TCustomInterf::forgetEverywhere()
{
    if (TRequest* r = requests()) {
        r->RemoveInterface(this);
        r->DropRequests(m_id);
    }
    windows().dropMessagesOf(this);
}

// nextState gives no value for an event that does not apply in the current state. The state then
// stays as it was, and the event is logged by its number.
bool TCustomInterf::move(InterfEvent event)
{
    const auto next = nextState(m_state, event);
    if (!next) {
        writeLog(m_name + ": event " + std::to_string(int(event)) + " ignored in state "
                 + std::string(stateName(m_state)));
        return false;
    }
    m_state = *next;
    return true;
}

void TCustomInterf::waitForCompiler()
{
    if (!m_compiler)
        return;
    m_compiler->discard();
    m_compiler.reset(); // waits for the thread
}

// No start happens here. The name and parameters are stored, and the pump picks the interface up
// from the request manager's queue.
void TCustomInterf::Start(const std::string& name, std::vector<std::string> params)
{
    // The compiler thread reads the text files; they change only once it ended.
    waitForCompiler();
    m_texts.Clear();
    m_params = std::move(params);
    m_startName = name;
    move(InterfEvent::Start);
    if (TRequest* r = requests())
        r->AddInterface(this);
}

// A name with a slash such as "dlgs/chat" creates a separate interface. Any other name is
// lowercased and looked up as a built-in "QVS" resource, which becomes the text of main.qvs.
bool TCustomInterf::DoStart(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return startNamed(name);
    const std::string builtin = lower(trimControls(name));
    const auto resource = isPlainName(builtin) ? FindResource("QVS", builtin) : std::nullopt;
    if (!resource) {
        // As after a bad kind/name: the starter waits. Left in its start state,
        // it would fail again on every pump cycle ahead of every other interface.
        move(InterfEvent::StartNamed);
        throw std::runtime_error(notFound(name));
    }
    if (!move(InterfEvent::StartBuiltin))
        return false;
    m_mainScriptName = builtin;
    m_texts.Get("main.qvs") = splitLines(*resource);
    Prepare(builtin);
    // Compile only applies the CompileAsked event. The thread itself is started by ProcessState on
    // a later cycle, which is why the interface is queued again.
    const bool compiling = Compile();
    if (compiling) {
        if (TRequest* r = requests())
            r->AddInterface(this);
    }
    return compiling;
}

// Always returns false, because this interface never compiles anything itself. For example,
// "DLGS/Chat" gives kind "dlgs" and rest "chat", and a new interface is listed under "dlgs_chat".
// Signed-out users and kinds other than dlgs or tgam stop quietly.
bool TCustomInterf::startNamed(const std::string& name)
{
    move(InterfEvent::StartNamed);
    if (session().userId() == 0)
        return false;
    m_mainScriptName = "main";
    const auto slash = name.find('/');
    const std::string kind = lower(name.substr(0, slash));
    const std::string rest = lower(name.substr(slash + 1));
    if (kind.empty() || rest.empty() || rest.find('/') != std::string::npos || !isPlainName(kind) || !isPlainName(rest))
        throw std::runtime_error(notFound(m_startName));
    if (kind != "dlgs" && kind != "tgam")
        return false;
    // An invisible user may not open a new table game; the error box is shown instead.
    if (kind == "tgam" && session().userInvisible() && !m_params.empty() && m_params.front() == "new") {
        windows().queueMessage({this,
                                speech().lang("_app_error_cap_invisible"),
                                {speech().lang("_app_close")},
                                TMessageType::mtError,
                                {},
                                {}});
        return false;
    }
    auto created = factory().createInterface(kind, rest, *this);
    if (!created)
        return false;
    created->m_startName = m_startName;
    interfaceList().add(kind + "_" + rest, std::move(created));
    // Cleared only after createInterface has received this interface, so the created one could
    // still read them.
    m_params.clear();
    return false;
}

void TCustomInterf::ProcessState()
{
    if (m_state == InterfaceState::Closing || m_closing)
        return;
    // While an updater exists, the main interface keeps restarting as "updater" unless a compile
    // was already requested or the program has run.
    if (isMainInterface() && session().updaterExists() && m_state != InterfaceState::CompileRequested
        && m_state != InterfaceState::Executed) {
        Start("updater", {});
        return;
    }
    switch (m_state) {
    case InterfaceState::DownloadContent:
        processContentDownload();
        break;
    case InterfaceState::ContentReady:
        processContentReady();
        break;
    case InterfaceState::CompileRequested:
        if (!m_compiler)
            startCompiler();
        break;
    case InterfaceState::Executed:
        move(InterfEvent::ExecutedStep);
        break;
    default:
        break;
    }
}

void TCustomInterf::processContentReady()
{
    if (m_updating) {
        move(InterfEvent::ReadyUpdating);
        return;
    }
    if (m_window && m_parentPanel) {
        if (session().userId() > 0) {
            if (!move(InterfEvent::ReadySignedIn))
                return;
            Prepare({});
            Compile();
        } else if (m_reply == "noact") {
            DoStart("activate");
        } else {
            move(InterfEvent::ReadyBlocked);
            std::string text = speech().lang("_app_account_blocked");
            // The placeholder gets no detail here, so it is removed rather than left in the text.
            if (const auto at = text.find("%s"); at != std::string::npos)
                text.erase(at, 2);
            windows().queueMessage({this,
                                    text,
                                    {speech().lang("_app_yes"), speech().lang("_app_no")},
                                    TMessageType::mtError,
                                    {},
                                    [this](int button) { session().blockedMessageResult(button); }});
        }
    } else if (!m_closing) {
        move(InterfEvent::ReadyNoWindow);
        OpenWindow();
    }
}

bool TCustomInterf::Compile()
{
    return move(InterfEvent::CompileAsked);
}

void TCustomInterf::CloseInterface()
{
    // Set before the state changes, so ProcessState ignores this interface from now on.
    m_closing = true;
    move(InterfEvent::Close);
    if (TRequest* r = requests())
        r->InsertInterface(this);
}

// OnClose fires while the controls still exist; the reply is cached only if one arrived. The
// controls are freed next and the program is unloaded last.
void TCustomInterf::Unload()
{
    m_closing = true;
    fireOnClose();
    if (m_replied)
        SaveReplyCache(m_reply);
    FreeControls();
    if (m_script)
        m_script->unload();
    m_strings.clear();
    m_self = nullptr;
}

void TCustomInterf::DoInitialized()
{
    // An update finishes by caching the new package, closing this interface and starting the first
    // listed interface again with the same start name and parameters.
    if (m_updating && !m_closing) {
        m_initialized = true;
        SavePackageCache();
        CloseInterface();
        if (TRequest* r = requests())
            r->AddInterface(this);
        // The same interface opens again from the package just cached.
        if (interfaceList().size() > 0)
            interfaceList().at(0)->Start(m_startName, m_params);
        return;
    }
    // Outside an update, OnInitialized fires at most once until something resets m_initialized.
    if (m_initialized)
        return;
    m_initialized = true;
    if (m_updating || m_packageReceived)
        SavePackageCache();
    fireOnInitialized();
}

void TCustomInterf::ShowInterface()
{
    if (m_updating)
        return;
    SetTextControls();
    fireOnReply();
    showWindow();
}

void TCustomInterf::DoRestart()
{
    // The old controls go before a new root panel is made, and self is bound to that panel before
    // the main block runs again.
    FreeControls();
    m_initialized = false;
    createRootPanel();
    bindSelf();
    createMenu();
    // The program runs again as built; nothing is compiled.
    runMainBlock();
    doMainMenu();
    m_initialized = false;
    move(InterfEvent::Restarted);
}

void TCustomInterf::FreeControls()
{
    m_initialized = false;
    Menu.reset();
    freeScriptObjects();
}

void TCustomInterf::GoOnline()
{
    m_paused = false;
    m_online = true;
}

// paused is what controls read through the ControlHost interface.
void TCustomInterf::GoOffline()
{
    m_online = false;
    m_paused = true;
}

// The module path is the list name with '_' turned into '/', so "dlgs_chat" becomes "dlgs/chat".
// With no request manager, nothing is sent and false is returned.
bool TCustomInterf::SendRequest(const std::string& req, TReqResultEvent resultMethod,
                                const std::vector<std::string>& params)
{
    TRequest* r = requests();
    if (!r)
        return false;
    std::string module = m_name;
    std::replace(module.begin(), module.end(), '_', '/');
    return r->AddRequest(m_id, std::move(resultMethod), module, req, "", params);
}

// The package cache is passed with the request, and the reply body goes to ParsePackage before
// GetRequestResult sees the status.
void TCustomInterf::RequestPackage()
{
    TRequest* r = requests();
    if (!r)
        return;
    std::string module = m_name;
    std::replace(module.begin(), module.end(), '_', '/');
    r->AddRequest(
        m_id,
        [this](TReqStatus status, const std::string& name, const std::string& body) {
            GetRequestResult(status, name, body);
        },
        module, "get", LoadPackageCache(), m_params, [this](std::string& body) { ParsePackage(body); });
}

// The flags of setEnabledControls differ per stage: sending, replied or failed. Only a failure
// fires the script's OnFailure.
void TCustomInterf::GetRequestResult(TReqStatus status, const std::string&, const std::string&)
{
    switch (status) {
    case TReqStatus::rsSend:
        windows().setEnabledControls(false, false, true, false);
        break;
    case TReqStatus::rsReply:
        windows().setEnabledControls(true, true, false, false);
        break;
    case TReqStatus::rsFail:
        windows().setEnabledControls(true, false, false, true);
        fireOnFailure();
        break;
    }
}

void TCustomInterf::SetBusy(bool flag)
{
    // Calls must pair up. After two SetBusy(true) and one SetBusy(false) the count is 1 and
    // nothing wakes; the next false brings it to 0 and wakes the pump if the state is IdleWait.
    m_busyCount += flag ? 1 : -1;
    // A game over waits in the pump's queue for the animations to end.
    if (m_busyCount == 0 && m_state == InterfaceState::IdleWait)
        if (TRequest* r = requests())
            r->wake();
}

void TCustomInterf::PostClick(std::function<void()> click)
{
    m_pendingClick = std::move(click);
    if (TRequest* r = requests())
        r->AddInterface(this);
}

void TCustomInterf::processPostedClick()
{
    // The click is taken out before it runs, so a click that posts another one is not wiped out.
    // The moved-from function is cleared explicitly, since its state is unspecified.
    auto click = std::move(m_pendingClick);
    m_pendingClick = nullptr;
    if (click)
        click();
}

std::string TCustomInterf::GameServerModeToString(int mode) const
{
    static constexpr std::array<std::string_view, 6> keys{"_app_server_status_new",     "_app_server_status_hidden",
                                                          "_app_server_status_waiting", "_app_server_status_replacing",
                                                          "_app_server_status_playing", "_app_server_status_closed"};
    // Modes 0 to 5 index the keys, so 4 gives "_app_server_status_playing". A mode of -1 or 6
    // gives the error text.
    if (mode < 0 || mode >= static_cast<int>(keys.size()))
        return speech().lang("_app_server_status_error");
    return speech().lang(keys[static_cast<std::size_t>(mode)]);
}

const std::string* TCustomInterf::InterfaceString(std::string_view key) const
{
    // A linear search on the normalized name. The returned pointer stays valid only until
    // m_strings is cleared by Unload or the destructor.
    const std::string name = TTextManager::normalName(key);
    for (const auto& s : m_strings) {
        if (s.name == name)
            return &s.value;
    }
    return nullptr;
}

std::string TCustomInterf::ContentFolder() const
{
    // For "dlgs_chat" this gives the data folder followed by "/content/dlgs_chat".
    return Dirs.Data + "/content/" + m_name;
}

} // namespace qv
