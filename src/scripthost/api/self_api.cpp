/*
 * Registers the members of the script class TSelf on an ApiBindings. bind runs five groups in a
 * fixed order (session, requests, interface, properties, events), and bindMainMembers or
 * bindDialogMembers can add more members after it. The lambdas capture the interface by reference
 * and the services, session and parts by pointer or reference at bind time, so those objects must
 * outlive every script call made through the bindings. Services and session may be null; members
 * that need them then return null or false, or do nothing, instead of failing. Members that act on
 * the panel itself (events, Result, Close, Update) find the called TSelf through panel, which
 * raises a script error when it is nil.
 */
#include "scripthost/api/self_api.h"

#include "audio/audio_manager.h"
#include "audio/audio_recorder.h"
#include "core/init_params.h"
#include "core/packing.h"
#include "core/userinfo.h"
#include "engine/script.h"
#include "scripthost/api/audio_api.h"
#include "scripthost/api/config_api.h"
#include "scripthost/api/host_objects.h"
#include "scripthost/api/roster_api.h"
#include "scripthost/api/script_events.h"
#include "scripthost/api/script_request.h"
#include "scripthost/api/script_services.h"
#include "scripthost/api/userinfo_api.h"
#include "scripthost/controls/crosscontrols_basic.h"
#include "scripthost/interfaces/custom_interf.h"
#include "scripthost/interfaces/interface_list.h"

#include <QUrl>

#include <array>

namespace qv {

namespace {

using engine::HostCall;
using engine::Variant;

// The script class name that every member in this file is registered under.
constexpr std::string_view Self = "TSelf";
// The parameter list a script procedure must declare to receive a request's result; requestEvent
// passes its three arguments in this order.
constexpr std::string_view RequestEventParams = "rs: TReqStatus; id, reply: String";

// Makes one string per item of a script array by calling toString on each item; Start, Restart and
// Update read their start parameters through this.
std::vector<std::string> paramsArg(const Variant& v)
{
    std::vector<std::string> params;
    for (const Variant& item : v.items())
        params.push_back(item.toString());
    return params;
}

// Replaces only the first "%s" in text with arg, and returns a text without one unchanged; e.g.
// "%s needs %s" with "Start" gives "Start needs %s".
std::string formatOne(std::string text, std::string_view arg)
{
    if (const auto at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, arg);
    return text;
}

// Raises "Object is nil" instead of returning null, so callers can use the reference directly.
TSelf& panel(HostCall& c)
{
    TSelf* self = ScriptObjectOf<TSelf>(c.script, c.self);
    if (!self)
        throw TScriptError("Object is nil");
    return *self;
}

// The script procedure that receives a request's status, identifier and reply.
TReqResultEvent requestEvent(HostCall& c, const Variant& proc)
{
    // When no adapter comes back, the result is an empty event, and SendRequest passes that empty
    // event on.
    auto adapter = ScriptEventByName(c.script, proc, RequestEventParams);
    if (!adapter)
        return {};
    // The closure keeps its own copy of the adapter and checks alive() on every call, because a
    // reply can arrive after the procedure's script is gone; the status is passed as its integer
    // value.
    return [adapter](TReqStatus status, const std::string& id, const std::string& reply) {
        if (!adapter->alive())
            return;
        Variant args[3] = {Variant(static_cast<int>(status)), Variant(id), Variant(reply)};
        adapter->call(args);
    };
}

// Opens an http(s) address in the browser; false for any other.
bool openInBrowser(IWindowHost& host, const std::string& address)
{
    // StrictMode makes a malformed address invalid instead of being accepted; only http and https
    // reach the browser, so any other scheme returns false.
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return false;
    host.openUrl(url);
    return true;
}

} // namespace

// The constructor only stores its arguments, and services and session are checked again at each
// use; the references in parts must outlive the bindings, because audio and roster are captured by
// reference.
SelfApi::SelfApi(TCustomInterf& interf, IScriptServices* services, IScriptSession* session, SelfParts parts)
    : m_interf(interf)
    , m_services(services)
    , m_session(session)
    , m_parts(parts)
{ }

std::string SelfApi::passPhrase() const
{
    // Without services or an app configuration, the default phrase is used.
    TConfigManager* config = m_services ? m_services->appConfig() : nullptr;
    return config ? PasswordPassPhrase(*config) : std::string(DefaultPasswordPassPhrase);
}

void SelfApi::bind(ApiBindings& b) const
{
    // The groups run in this order, and inside a group every leaveOut for a name is issued before
    // that name's method is bound.
    bindSession(b);
    bindRequests(b);
    bindInterface(b);
    bindProperties(b);
    bindEvents(b);
}

void SelfApi::bindSession(ApiBindings& b) const
{
    TCustomInterf& i = m_interf;
    IScriptSession* session = m_session;
    const std::string self(Self);
    // The client update belongs to the built-in "updater" alone.
    if (i.startName() != "updater") {
        // Outside "updater", these three names are marked left out; their lambdas below are still
        // registered in every case.
        for (const char* name : {"UpdateClient", "CanUpdateClient", "OpenAppSecureSettings"})
            b.leaveOut(self, name);
    }
    // Null without a session; otherwise the session's own result.
    b.method(self, "UpdateClient",
             [session](HostCall&) { return session ? Variant(session->updateClient()) : Variant::null(); });
    // Both always report true and perform no action.
    b.method(self, "CanUpdateClient", [](HostCall&) { return Variant(true); });
    b.method(self, "OpenAppSecureSettings", [](HostCall&) { return Variant(true); });
    b.method(self, "Login", [&i, session](HostCall& c) {
        // Only the built-in interfaces sign in, and only while not connected.
        if (!i.isOnline() && session && i.requests() && !i.session().connected())
            session->login(c.args[0].toString(), c.args[1].toString());
        return Variant::null();
    });
    // The phrase is read once at bind time, so these three members do not see a configuration
    // change made afterwards.
    const std::string phrase = passPhrase();
    b.method(self, "DECryptPassword",
             [phrase](HostCall& c) { return Variant(DecryptPassword(c.args[0].toString(), phrase)); });
    b.method(self, "ENCryptPassword",
             [phrase](HostCall& c) { return Variant(EncryptPassword(c.args[0].toString(), phrase)); });
    // Encrypts the password the session holds, under the same phrase ENCryptPassword uses; null
    // without a session.
    b.method(self, "HashPassword", [session, phrase](HostCall&) {
        return session ? Variant(EncryptPassword(session->password(), phrase)) : Variant::null();
    });
    IScriptServices* services = m_services;
    const AudioApi& audio = m_parts.audio;
    b.method(self, "Authorize", [&i, session, services, &audio](HostCall&) {
        // The reverse of Login's guard: authorizing needs an online interface whose request
        // channel is connected.
        if (!i.isOnline() || !session || !i.requests() || !i.session().connected())
            return Variant::null();
        // While the interface is still loading, the user hears a wait message and nothing is sent.
        if (i.IsInterfaceLoading()) {
            i.sayText("_app_please_wait");
            return Variant::null();
        }
        // Steps run in order: the request sound plays if the audio part has a manager, the user's
        // role is set to 0, and then the session sends the first request.
        if (TAudioManager* sounds = audio.manager())
            sounds->GetSound("request.ogg")->Play(true);
        if (TUserInfo* user = services ? services->user() : nullptr)
            user->Role = 0;
        session->authorize();
        return Variant::null();
    });
    // Sign-out goes through the interface, not the session, and only while online with a connected
    // request channel.
    b.method(self, "Logout", [&i](HostCall&) {
        if (i.isOnline() && i.requests() && i.session().connected())
            i.Logout();
        return Variant::null();
    });
    b.method(self, "RestartApplication", [session](HostCall&) {
        if (session)
            session->restartApplication();
        return Variant::null();
    });
}

void SelfApi::bindRequests(ApiBindings& b) const
{
    TCustomInterf& i = m_interf;
    IScriptSession* session = m_session;
    const std::string self(Self);
    // The arguments are the request word, the result procedure and the parameters; the word and
    // the parameters pass through ScriptRequestWord and ScriptRequestParams, and the interface's
    // result is returned unchanged.
    b.method(self, "SendRequest", [&i](HostCall& c) {
        const std::vector<std::string> params = ScriptRequestParams(c.args[2]);
        const std::string word = ScriptRequestWord(c.args[0].toString());
        return Variant(i.SendRequest(word, requestEvent(c, c.args[1]), params));
    });
    // Returns null, not false, when there is no session or request channel.
    b.method(self, "friendExists", [&i, session](HostCall& c) {
        if (!session || !i.requests())
            return Variant::null();
        return Variant(session->friendExists(c.args[0].toString()));
    });
    // Builds a handler that queues the name with sign in front: addToFriend("player1") queues
    // "+player1" and removeFromFriend("player1") queues "-player1"; without a request channel
    // nothing is queued.
    const auto queueFriend = [&i](char sign) {
        return [&i, sign](HostCall& c) {
            if (TRequest* r = i.requests())
                r->QueueFriend(sign + c.args[0].toString());
            return Variant::null();
        };
    };
    b.method(self, "addToFriend", queueFriend('+'));
    b.method(self, "removeFromFriend", queueFriend('-'));
    // With services, the address goes through their openUrl, which signs in to the service's own
    // pages; without services, only http(s) addresses open, through the interface's window host.
    b.method(self, "OpenUrl", [&i, services = m_services](HostCall& c) {
        const std::string url = c.args[0].toString();
        return Variant(services ? services->openUrl(i, url) : openInBrowser(i.windows(), url));
    });
    // The recorder is fetched once at bind time; without one, all three members return false.
    TAudioRecorder* recorder = m_services ? m_services->recorder() : nullptr;
    b.method(self, "RecordStart",
             [recorder](HostCall&) { return recorder ? Variant(recorder->Start()) : Variant(false); });
    b.method(self, "RecordStop",
             [recorder](HostCall&) { return recorder ? Variant(recorder->Stop()) : Variant(false); });
    b.method(self, "RecordPlay",
             [recorder](HostCall&) { return recorder ? Variant(recorder->Play()) : Variant(false); });
}

void SelfApi::bindInterface(ApiBindings& b) const
{
    TCustomInterf& i = m_interf;
    const std::string self(Self);
    // Start, Restart and Update need a program that has run its main block.
    auto mustHaveRun = [&i](std::string_view method) {
        // States are compared by their order, so any state before Executed fails; the error text
        // is the language string with the method name put in place of its "%s".
        if (i.state() < InterfaceState::Executed)
            throw TScriptError(formatOne(i.speech().lang("_app_error_script_is_not_initialized"), method));
    };
    // Returns the panel it was called on.
    b.method(self, "Init", [](HostCall& c) { return c.self; });
    b.method(self, "isShowing", [&i](HostCall&) { return Variant(i.isShowing()); });
    b.method(self, "FindControlByName", [&i](HostCall& c) {
        TControl* found = i.FindControlByName(c.args[0].toString());
        // A control that is not found gives nil, not null.
        return found ? found->scriptValue() : Variant::nil();
    });
    // Start acts on the first entry of the interface list; an empty list returns null before the
    // run check, so no error is raised.
    b.method(self, "Start", [&i, mustHaveRun](HostCall& c) {
        if (i.interfaceList().size() == 0)
            return Variant::null();
        mustHaveRun("Start");
        i.interfaceList().at(0)->Start(c.args[0].toString(), paramsArg(c.args[1]));
        return Variant::null();
    });
    // Stores the new start parameters before moving the interface to Restart, then registers it
    // again with the request channel when there is one.
    b.method(self, "Restart", [&i, mustHaveRun](HostCall& c) {
        mustHaveRun("Restart");
        i.setStartParams(paramsArg(c.args[0]));
        i.move(InterfEvent::Restart);
        if (TRequest* r = i.requests())
            r->AddInterface(&i);
        return Variant();
    });
    // Stores the parameters and fires the panel's Update event directly; the interface is not
    // moved to another state.
    b.method(self, "Update", [&i, mustHaveRun](HostCall& c) {
        mustHaveRun("Update");
        i.setStartParams(paramsArg(c.args[0]));
        panel(c).fireEvent(SelfEvent::Update);
        return Variant();
    });
    b.method(self, "ClientUpdateExists", [&i](HostCall&) { return Variant(i.session().updaterExists()); });
    b.method(self, "isDebuggable", [](HostCall&) { return Variant(false); });
    // Without a window, Close does nothing and Result stays as it was; otherwise the argument
    // becomes the panel's result before the window closes, so a later read of Result sees it.
    b.method(self, "Close", [&i](HostCall& c) {
        if (!i.window())
            return Variant();
        panel(c).SetResult(FromScriptValue(c.args[0], EventArg{}));
        i.window()->close();
        return Variant();
    });
}

void SelfApi::bindProperties(ApiBindings& b) const
{
    TCustomInterf& i = m_interf;
    const std::string self(Self);
    // Reading Title always returns the interface's title, while a write without a window is
    // ignored.
    b.property(
        self, "Title", [&i](HostCall&) { return Variant(i.title()); },
        [&i](HostCall& c) {
            if (i.window())
                i.SetTitle(c.args[0].toString());
            return Variant();
        });
    b.property(
        self, "Reply", [&i](HostCall&) { return Variant(i.reply()); },
        [&i](HostCall& c) {
            i.setReply(c.args[0].toString());
            return Variant();
        });
    b.property(self, "Replied", [&i](HostCall&) { return Variant(i.hasReplied()); });
    b.property(self, "updating", [&i](HostCall&) { return Variant(i.isUpdating()); });
    // The count is returned as an unsigned 32-bit number.
    b.property(self, "CountParams",
               [&i](HostCall&) { return Variant(static_cast<std::uint32_t>(i.startParams().size())); });
    // An index outside 0 to CountParams-1 gives null instead of raising; e.g. with two parameters,
    // both Params[2] and Params[-1] are null.
    b.indexed(self, "Params", [&i](HostCall& c) {
        const std::int64_t index = c.args[0].toInt();
        if (index < 0 || index >= static_cast<std::int64_t>(i.startParams().size()))
            return Variant::null();
        return Variant(i.startParams()[static_cast<std::size_t>(index)]);
    });
    b.property(self, "Platform", [](HostCall&) { return Variant(0); });
    b.property(self, "ID", [&i](HostCall&) { return Variant(i.name()); });
    b.property(self, "Initialized", [&i](HostCall&) { return Variant(i.initialized()); });
    b.property(self, "Paused", [&i](HostCall&) { return Variant(i.paused()); });
    // Me, Audio and Config are taken once at bind time, and every read returns that same value.
    const Variant me = m_parts.user.meValue();
    b.property(self, "Me", [me](HostCall&) { return me; });
    const Variant audio = m_parts.audio.managerValue();
    b.property(self, "Audio", [audio](HostCall&) { return audio; });
    const Variant config = m_parts.config.managerValue();
    b.property(self, "Config", [config](HostCall&) { return config; });
    RosterApi& roster = m_parts.roster;
    // Unlike those three, friendSelected asks the roster part on each read.
    b.property(self, "friendSelected", [&roster](HostCall&) { return roster.selected(); });
    // Returns what Close stored, converted back to a script value.
    b.property(self, "Result", [](HostCall& c) { return ToScriptValue(panel(c).result()); });
}

void SelfApi::bindMainMembers(ApiBindings& b) const
{
    const std::string self(Self);
    // These four are bound only for interfaces that call bindMainMembers; each assignment passes
    // its handler to the panel's setEvent.
    static constexpr std::array<std::pair<const char*, SelfEvent>, 4> events{{
        {"OnFriendClick", SelfEvent::FriendClick},
        {"OnFriendSelect", SelfEvent::FriendSelect},
        {"OnNotification", SelfEvent::Notification},
        {"OnRunits", SelfEvent::Runits},
    }};
    // Not a structured binding: clang before 16 cannot capture one.
    for (const auto& event : events) {
        const SelfEvent which = event.second;
        b.event(self, event.first, [which](HostCall& c, std::shared_ptr<engine::TfsCustomEvent> adapter) {
            panel(c).setEvent(which, ScriptEventHandler(std::move(adapter)));
        });
    }
    // Like OnMainMenu, each assignment adds a handler.
    b.event(self, "OnFriendsMenu", [](HostCall& c, std::shared_ptr<engine::TfsCustomEvent> adapter) {
        // An assignment whose handler is empty adds nothing.
        if (EventHandler handler = ScriptEventHandler(std::move(adapter)))
            panel(c).addFriendsMenuHandler(std::move(handler));
    });
}

void SelfApi::bindDialogMembers(ApiBindings& b) const
{
    TCustomInterf& i = m_interf;
    // StatusBar is bound only through bindDialogMembers, and unlike Title its setter does not
    // check for a window.
    b.property(
        std::string(Self), "StatusBar", [&i](HostCall&) { return Variant(i.statusText()); },
        [&i](HostCall& c) {
            i.SetStatusText(c.args[0].toString());
            return Variant();
        });
}

void SelfApi::bindEvents(ApiBindings& b) const
{
    const std::string self(Self);
    // These seven events are bound for every interface; each assignment passes its handler to the
    // panel's setEvent.
    static constexpr std::array<std::pair<const char*, SelfEvent>, 7> events{{
        {"onClose", SelfEvent::Close},
        {"onUpdate", SelfEvent::Update},
        {"OnFailure", SelfEvent::Failure},
        {"OnInitialized", SelfEvent::Initialized},
        {"OnLanguageChanged", SelfEvent::LanguageChanged},
        {"OnReply", SelfEvent::Reply},
        {"OnEnableChanged", SelfEvent::EnableChanged},
    }};
    // Not a structured binding: clang before 16 cannot capture one.
    for (const auto& event : events) {
        const SelfEvent which = event.second;
        b.event(self, event.first, [which](HostCall& c, std::shared_ptr<engine::TfsCustomEvent> adapter) {
            panel(c).setEvent(which, ScriptEventHandler(std::move(adapter)));
        });
    }
    // Without a menu, OnMainMenu is marked left out before it is bound, in the same way as the
    // updater's members.
    if (!m_interf.menu())
        b.leaveOut(self, "OnMainMenu");
    b.event(self, "OnMainMenu", [](HostCall& c, std::shared_ptr<engine::TfsCustomEvent> adapter) {
        // An assignment whose handler is empty adds nothing; otherwise the handler is added to the
        // ones already there.
        if (EventHandler handler = ScriptEventHandler(std::move(adapter)))
            panel(c).addMainMenuHandler(std::move(handler));
    });
}

} // namespace qv
