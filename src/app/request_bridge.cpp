/*
 * Joins the client and request thread owned by RequestChannel to the main window, the application
 * services, a ConnectionStatus and a FriendsList. The constructor opens the channel with a
 * RequestWiring of callbacks, makes the status and friends objects, then binds the client's
 * events; the destructor unbinds them before the channel is freed. The class is also the host the
 * pump, the sign-in steps and the connection status call back into (the IPumpHost, ISignInHost and
 * ConnectionHost sections). Roster entries are copied into FriendItem values before reaching the
 * friends list, and changes the list makes are written back.
 */
#include "app/request_bridge.h"

#include "app/app_services.h"
#include "app/lmain.h"
#include "app/request_bridge_enums.h"
#include "core/device_id.h"
#include "core/funcs_text.h"
#include "core/glob.h"
#include "core/init_params.h"
#include "core/log.h"
#include "core/userinfo.h"
#include "scripthost/controls/crosscontrols_basic.h"
#include "scripthost/interfaces/content_archive.h"
#include "scripthost/interfaces/main_interf.h"
#include "service/request/request_text.h"

#include <QTableView>
#include <QTimer>

#include <exception>

namespace qv {

namespace {

// The client's presence and subscription are translated into the friends list's own enums.
FriendItem itemOf(const TRoster& r)
{
    FriendItem item;
    item.jid = r.JID();
    item.name = r.Name();
    item.resource = r.Resource();
    item.status = r.Status();
    item.presence = friendPresenceOf(r.Presence());
    item.subscription = subscriptionOf(r.Subscription());
    item.cap = r.Cap;
    return item;
}

// rctNone falls through to None, as does any value the switch does not name.
RosterChange changeOf(TXMPPRosterChangeType kind)
{
    switch (kind) {
    case TXMPPRosterChangeType::rctSubscribe:
        return RosterChange::Subscribe;
    case TXMPPRosterChangeType::rctPresence:
        return RosterChange::Presence;
    case TXMPPRosterChangeType::rctNone:
        break;
    }
    return RosterChange::None;
}

} // namespace

// The client as the request thread sees it. A login that the client holds
// back (its back-off after failures) keeps the reconnection wanted, so the
// request thread tries again once the wait is over.
class RequestBridge::XmppPort final : public IRequestXmpp {
public:
    explicit XmppPort(RequestBridge& bridge)
        : b(bridge)
    { }

    // Each method forwards to the channel's adapter, reached through the bridge at call time.
    XmppReadyState readyState() const override { return b.m_channel->adapter().readyState(); }
    bool presenceOffline() const override { return b.m_channel->adapter().presenceOffline(); }
    bool socketConnected() const override { return b.m_channel->adapter().socketConnected(); }
    void login() override
    {
        // The wish is cleared first so a successful Login leaves the request thread nothing to
        // retry; only a held-back login sets it again, on both the status and the request thread.
        b.m_status->setReconnectWanted(false);
        b.m_status->attemptStarted(); // before: the client reports "connecting" from inside Login()
        if (b.m_channel->xmpp().Login())
            return;
        b.m_status->attemptHeldBack();
        b.m_status->setReconnectWanted(true);
        b.m_channel->request().setReconnectWanted(true);
    }
    std::chrono::milliseconds reconnectDelay() const override { return b.m_channel->adapter().reconnectDelay(); }
    void disconnect(bool immediate) override { b.m_channel->adapter().disconnect(immediate); }
    std::uint64_t sendReqqv(const std::string& packed) override { return b.m_channel->adapter().sendReqqv(packed); }
    void setWaitResponde(bool waiting) override { b.m_channel->adapter().setWaitResponde(waiting); }
    bool waitResponde() const override { return b.m_channel->adapter().waitResponde(); }
    void ping() override { b.m_channel->adapter().ping(); }

private:
    RequestBridge& b;
};

RequestBridge::RequestBridge(AppServices& app, TMainForm& form, ServiceSettings settings, SteadyClock& clock)
    : m_app(app)
    , m_form(form)
    , m_clock(clock)
{
    // The channel comes before the port, which reaches it through the bridge.
    m_channel = std::make_unique<RequestChannel>(std::move(settings), clock);
    m_port = std::make_unique<XmppPort>(*this);
    RequestWiring w;
    w.xmpp = m_port.get();
    w.host = this;
    w.clock = &m_clock;
    // The language code is read at each call, so a language change reaches later requests.
    w.languageCode = [this] { return m_app.voice().lang().code(); };
    w.readContentHash = [](const std::string& folder) { return ReadContentHashFile(Dirs.Data + "/content", folder); };
    w.applyHeaders = [this](const ReplyHeaders& headers) {
        // Headers are applied only while a user record exists; a negative unread count is stored
        // as 0, e.g. -3 gives 0.
        if (TUserInfo* user = m_app.user())
            ApplyReplyHeaders(headers, *user, Updater, ServerList_au, [this](std::int32_t count) {
                if (TConfigParam* p = m_app.initParam("count_unread_notifications"))
                    p->SetValue(static_cast<std::uint32_t>(count < 0 ? 0 : count));
            });
        // The title is refreshed after every reply's headers, with or without a user.
        m_form.UpdateTitle();
    };
    // With no handler set, a push is logged and dropped.
    w.onServerMessage = [this](const std::string& from, const std::string& msg) {
        if (onServerMessage)
            onServerMessage(from, msg);
        else
            writeLog("Push from " + from + " left unrouted");
    };
    w.onError = [this](int code, const std::string& text) { xmppError(code, text); };
    m_channel->open(std::move(w));
    // The status and the friends list share the voice's language, sounds and speech.
    m_status =
        std::make_unique<ConnectionStatus>(*this, m_app.voice().lang(), m_app.voice().sounds(), m_app.voice().speech());
    m_friends = std::make_unique<FriendsList>(m_form.friends(), m_app.voice().lang(), m_app.voice().sounds(),
                                              m_app.voice().speech());
    m_friends->displayName = [this](const std::string& name) { return displayName(name); };
    // An existing selection is kept; only an empty one moves to row 0 and takes the focus.
    m_friends->selectFirst = [this] {
        if (m_form.lvFriends->currentIndex().isValid())
            return;
        m_form.lvFriends->setCurrentIndex(m_form.friends().index(0, 0));
        m_form.lvFriends->setFocus();
    };
    // An arriving friend is selected only when nothing is, and the focus stays where it is.
    m_friends->friendCame = [this](int row) {
        if (!m_form.lvFriends->currentIndex().isValid())
            m_form.lvFriends->setCurrentIndex(m_form.friends().index(row, 0));
    };
    bindXmppEvents();
    // A box that waits for the message window is shown by the pump's next step.
    m_form.messages().setOnMayShowNext([this] { m_channel->request().wake(); });
}

RequestBridge::~RequestBridge()
{
    // The queue keeps this callback, which captures the bridge, so it is cleared before anything
    // is freed.
    m_form.messages().setOnMayShowNext({});
    // Stopping the channel first keeps the request thread from running while the handlers are
    // cleared.
    m_channel->stop();
    // The client's last events must not reach the half-freed bridge.
    TXmpp& x = m_channel->xmpp();
    x.OnLogin = {};
    x.OnLogout = {};
    x.OnReadyState = {};
    x.OnError = {};
    x.OnRosterLoaded = {};
    x.OnReadyAuthd = {};
    x.OnRosterInsert = {};
    x.OnRosterChange = {};
    x.OnRosterDelete = {};
    m_channel.reset();
}

void RequestBridge::start()
{
    m_channel->start();
}

void RequestBridge::setPause(std::uint32_t ms)
{
    m_channel->setPause(ms);
}

void RequestBridge::bindXmppEvents()
{
    TXmpp& x = m_channel->xmpp();
    // The client asks this before acting, seeing the same closing state as the pump.
    x.IsAppClosing = [this] { return appClosing(); };
    // A connection that changes state or is lost may leave the request thread
    // work (a reconnection, requests to send): its next step comes now.
    x.OnReadyState = [this](TXMPPReadyState state) {
        // Once the request thread has ended the status is not updated, but the wake still happens.
        if (!m_channel->request().terminated())
            m_status->XmppReadyState(readyStateOf(state), clientPresence());
        m_channel->request().wake();
    };
    x.OnLogin = [this] {
        m_status->XmppLogin(clientPresence());
        // A successful login resets the reconnect count, so a later loss counts from zero.
        m_channel->request().setReconnectCount(0);
    };
    x.OnLogout = [this](bool) {
        xmppLogout();
        m_channel->request().wake();
    };
    x.OnError = [this](int code, const std::string& text) { xmppError(code, text); };
    x.OnRosterLoaded = [this] { rosterLoaded(); };
    // Once authenticated, Authorize runs the sign-in requests with this bridge as host.
    x.OnReadyAuthd = [this] { Authorize(m_channel->request(), *this); };
    x.OnRosterInsert = [this](TRoster& item) {
        // The viewer is refreshed first so the list judges the entry with the current user's
        // facts.
        updateViewer();
        FriendItem friendItem = itemOf(item);
        m_friends->RosterInsert(friendItem);
    };
    x.OnRosterChange = [this](TRoster& item, TXMPPRosterChangeType kind) { rosterChange(item, kind); };
    x.OnRosterDelete = [this](TRoster& item) { m_friends->RosterDelete(itemOf(item)); };
}

// Login does not connect itself: it resets the client's back-off and the count and marks a
// reconnection wanted, so the request thread calls login() on its next step.
void RequestBridge::Login(const std::string& account, const std::string& password)
{
    // The friends list takes the focus only with friends in it: an empty one
    // would be heard between the form and the wait text for nothing.
    if (m_form.friends().rowCount() > 0)
        m_form.lvFriends->setFocus();
    // Addresses are lower case everywhere else (the roster, the friends filter).
    m_channel->xmpp().setJabberID(LowerCase(account) + "@" + m_channel->xmpp().Host());
    m_channel->xmpp().setPassword(password);
    m_channel->xmpp().setResource(std::string(DefaultResource));
    m_channel->xmpp().resetBackoff();
    m_status->signInRequested();
    m_channel->request().setReconnectCount(0);
    m_channel->request().setReconnectWanted(true);
}

// The refusal is posted as a zero-delay timer on m_turns, so it arrives after this call returns,
// as if the client had reported "not-authorized".
void RequestBridge::RefuseLogin()
{
    m_status->signInRequested();
    m_status->setReconnectWanted(false);
    m_channel->request().setReconnectWanted(false);
    QTimer::singleShot(0, &m_turns, [this] { xmppError(xeSasl, "not-authorized"); });
}

bool RequestBridge::CancelSignIn()
{
    // False while closing or when the status says the sign-in can no longer be cancelled.
    if (appClosing() || !m_status->signInCancellable())
        return false;
    writeLog("Signing in cancelled");
    m_status->setReconnectWanted(false);
    m_channel->request().setReconnectWanted(false);
    m_channel->xmpp().Disconnect(true);
    // A sign-in request already sent would fail later and start the retries again.
    m_channel->request().DropAllRequests();
    m_status->SetStatus(clientPresence());
    // Quit and the other controls are enabled, hide and cancel are not.
    setEnabledControls(true, false, false, true);
    // The user's choice, not a refused password (the form's failure step
    // forgets the remembered one): the form comes back as after a sign-out,
    // keeping what is remembered and not signing in by itself.
    m_app.session().showLoginForm(true);
    m_app.voice().speech().speak(m_app.voice().lang().get("_app_sign_in_cancelled"), false);
    return true;
}

void RequestBridge::SignOut()
{
    m_status->setReconnectWanted(false);
    m_channel->request().setReconnectWanted(false);
    // The wish is cleared on both sides before disconnecting, so the loss is not taken as a drop
    // to recover from.
    Disconnect();
}

void RequestBridge::Disconnect()
{
    m_channel->xmpp().Disconnect(false);
    m_status->SetStatus(clientPresence());
}

bool RequestBridge::IsConnected() const
{
    return m_channel->xmpp().Connected();
}

ReadyState RequestBridge::GetReadyState() const
{
    return readyStateOf(m_channel->xmpp().ReadyState());
}

void RequestBridge::Ping()
{
    // A ping is sent only when online.
    if (m_channel->xmpp().ReadyState() == TXMPPReadyState::rsOnline)
        m_channel->xmpp().SendPing();
}

UserPresence RequestBridge::clientPresence() const
{
    return userPresenceOf(m_channel->xmpp().Presence());
}

TUserPresence RequestBridge::ownPresence() const
{
    return interfacePresenceOf(m_status->status());
}

void RequestBridge::setOwnPresence(TUserPresence presence)
{
    m_status->SetStatus(userPresenceOf(presence));
}

// The status decides whether to reconnect and how long to pause; the request thread gets both.
void RequestBridge::xmppError(int code, const std::string& text)
{
    // The client names some errors by their language key: the log gets the words.
    writeLog("Connection error " + std::to_string(code) + ": "
             + (text.starts_with("_app_") ? m_app.voice().lang().get(text) : text));
    m_status->XmppError(code, text);
    m_channel->request().setReconnectWanted(m_status->reconnectWanted());
    setPause(static_cast<std::uint32_t>(m_status->pause()));
}

void RequestBridge::xmppLogout()
{
    // An interface closing (a dialog closed by the sign-out) stays for the pump
    // to free; dropped from the queue it would keep its window and run on.
    for (IPumpInterface* interf : std::vector<IPumpInterface*>(m_channel->request().interfaceQueue()))
        if (interf->state() != InterfaceState::Closing)
            m_channel->request().RemoveInterface(interf);
    TUserInfo* user = m_app.user();
    const bool wasSignedIn = user && user->LoggedIn();
    // Without a reconnection wanted the friends and roster are emptied, and a user who was signed
    // in gets the login form back with invisibility off, unless the request thread has ended or
    // the application closes; with one wanted the friends stay and only the user record is
    // cleared.
    if (!m_channel->request().reconnectWanted()) {
        m_friends->Clear();
        m_channel->xmpp().RosterList().Clear();
        if (user && wasSignedIn && !m_channel->request().terminated() && !appClosing()) {
            user->SetInvisible(false);
            user->Clear();
            m_app.session().showLoginForm(true);
        } else if (user) {
            user->Clear();
        }
    } else if (user) {
        user->Clear();
    }
    // Every online interface goes offline and every pending request is dropped.
    if (InterfaceList* list = m_app.interfaces())
        for (std::size_t i = 0; i < list->size(); ++i)
            if (list->at(i)->isOnline())
                list->at(i)->GoOffline();
    m_channel->request().DropAllRequests();
    m_form.UpdateStatusBar();
}

void RequestBridge::updateViewer()
{
    FriendViewer viewer;
    if (const TUserInfo* user = m_app.user()) {
        viewer.signedIn = user->LoggedIn();
        viewer.role = user->Role;
        viewer.name = user->name;
        viewer.qv = user->qv;
    }
    viewer.jabberId = m_channel->xmpp().JabberID();
    viewer.admins = ServerList_au;
    m_friends->setViewer(std::move(viewer));
}

std::string RequestBridge::displayName(const std::string& name) const
{
    // Transliteration applies only with the setting on and a language other than Russian.
    return m_app.initBool("translit_cyrillic") && m_app.voice().lang().code() != "ru" ? TranslitText(name) : name;
}

void RequestBridge::rosterLoaded()
{
    updateViewer();
    TRosterList& roster = m_channel->xmpp().RosterList();
    std::vector<FriendItem> items;
    for (int i = 0; i < roster.Count(); ++i)
        items.push_back(itemOf(*roster.GetItem(i)));
    // The pointers stay valid because items is not resized after they are taken.
    std::vector<FriendItem*> pointers;
    for (FriendItem& item : items)
        pointers.push_back(&item);
    m_friends->RosterLoaded(pointers);
}

void RequestBridge::RefreshFriends()
{
    rosterLoaded();
}

void RequestBridge::rosterChange(TRoster& item, TXMPPRosterChangeType kind)
{
    updateViewer();
    FriendItem friendItem = itemOf(item);
    m_friends->RosterChange(friendItem, changeOf(kind));
    // The list may change the entry's cap, which is written back; a friend it judges offline is
    // set offline in the client's roster with the current time.
    item.Cap = friendItem.cap;
    if (friendItem.presence == FriendPresence::Offline && item.Presence() != TXMPPPresence::psOffline)
        item.SetPresence(TXMPPPresence::psOffline, m_clock.now());
}

bool RequestBridge::sendFriend(char sign, const std::string& name)
{
    // The account is the part before '@', or the whole name without one; the entry leaves the
    // friends list at once, before any reply.
    const std::string account = name.substr(0, name.find('@'));
    m_channel->request().AddRequest(
        0, [this](TReqStatus status, const std::string&, const std::string& body) { friendResult(status, body); },
        "mwnd/qv", "friend", "", {std::string(1, sign), account});
    if (TRoster* item = m_channel->xmpp().RosterList().Find(account))
        m_friends->RosterDelete(itemOf(*item));
    return true;
}

void RequestBridge::friendResult(TReqStatus status, const std::string& body)
{
    if (status != TReqStatus::rsReply)
        return;
    // A reply is a sign and a name: "+ivan" calls onFriendAdded("ivan"), "-ivan" onFriendRemoved;
    // shorter texts or other signs are ignored.
    const std::string text(trimControls(body));
    if (text.size() < 2)
        return;
    const std::string name = text.substr(1);
    if (text[0] == '+' && onFriendAdded)
        onFriendAdded(name);
    else if (text[0] == '-' && onFriendRemoved)
        onFriendRemoved(name);
}

bool RequestBridge::FriendExists(const std::string& name)
{
    const TRoster* item = m_channel->xmpp().RosterList().Find(name);
    // Only a "to" or "both" subscription counts as an existing friend.
    return item && (item->Subscription() == subTo || item->Subscription() == subBoth);
}

TRoster* RequestBridge::FindFriend(const std::string& name, bool create)
{
    return m_channel->xmpp().FindRoster(name, create);
}

void RequestBridge::SendSubscription(const std::string& name, const std::string& type)
{
    m_channel->xmpp().SendSubscription(MakeJID(name, m_channel->xmpp().Host()), "", PresenceTypeFromString(type));
}

void RequestBridge::FriendDeleted(TRoster& item)
{
    m_friends->RosterDelete(itemOf(item));
}

void RequestBridge::PresenceOnSite(const std::string& address)
{
    TRoster* item = m_channel->xmpp().RosterList().Find(address);
    if (!item)
        return;
    // An offline entry becomes on-site and is reported as a presence change; an on-site entry only
    // gets its time refreshed; any other presence is left alone.
    if (item->Presence() == TXMPPPresence::psOffline) {
        item->SetPresence(TXMPPPresence::psSite, m_clock.now());
        rosterChange(*item, TXMPPRosterChangeType::rctPresence);
    } else if (item->Presence() == TXMPPPresence::psSite) {
        item->SetPresence(TXMPPPresence::psSite, m_clock.now());
    }
}

// IPumpHost

bool RequestBridge::appClosing() const
{
    // Either the global flag or the form's closing state counts.
    return AppClosing || m_form.appClosing();
}

void RequestBridge::playStartSound()
{
    m_app.voice().sounds().play("start_game.ogg");
}

bool RequestBridge::showNextMessage()
{
    return m_form.messages().ShowNext(appClosing());
}

void RequestBridge::freeInterface(IPumpInterface* interf)
{
    if (InterfaceList* list = m_app.interfaces())
        list->free(static_cast<TCustomInterf*>(interf));
}

// ISignInHost

bool RequestBridge::hasIdentity() const
{
    const TUserInfo* user = m_app.user();
    // An identity needs both a nonzero role and a nonzero ID.
    return user && user->Role != 0 && user->ID != 0;
}

std::string RequestBridge::userName() const
{
    const TUserInfo* user = m_app.user();
    if (user && !user->name.empty())
        return user->name;
    // Without a user name, the account part of the address stands in.
    const std::string& jid = m_channel->xmpp().JabberID();
    return jid.substr(0, jid.find('@'));
}

std::string RequestBridge::deviceId()
{
    // A failure is logged and an empty identifier returned instead of letting the exception out.
    try {
        return GetDeviceId();
    } catch (const std::exception& e) {
        writeLog(std::string("Device identifier: ") + e.what());
        return {};
    }
}

void RequestBridge::setEnabledControls(bool quitEnabled, bool hideEnabled, bool cancelEnabled, bool enabled)
{
    m_app.windows().setEnabledControls(quitEnabled, hideEnabled, cancelEnabled, enabled);
}

void RequestBridge::receiveMainPackage(std::string& body)
{
    if (TCustomInterf* main = m_app.mainInterf())
        main->ParsePackage(body);
}

void RequestBridge::queueMainInterface()
{
    if (TCustomInterf* main = m_app.mainInterf())
        m_channel->request().AddInterface(main);
}

void RequestBridge::setLoggedIn()
{
    m_status->sessionStarted();
    if (TUserInfo* user = m_app.user())
        user->SetLoggedIn(true);
}

void RequestBridge::afterSignIn()
{
    // Each offline interface goes online, then the status bar and friends are refreshed.
    if (InterfaceList* list = m_app.interfaces())
        for (std::size_t i = 0; i < list->size(); ++i)
            if (!list->at(i)->isOnline())
                list->at(i)->GoOnline();
    m_form.UpdateStatusBar();
    RefreshFriends();
    // Table games of the user that still run elsewhere open again.
    if (auto* main = dynamic_cast<TMainInterf*>(m_app.mainInterf()))
        main->CheckMyTableGames();
}

bool RequestBridge::startPending()
{
    auto* main = dynamic_cast<TMainInterf*>(m_app.mainInterf());
    // False when the main interface is missing or not a TMainInterf.
    return main && main->StartPending();
}

void RequestBridge::signInFailed()
{
    m_status->SetStatus(clientPresence());
}

void RequestBridge::statusChanged()
{
    // This overload reports the status's own presence; the ConnectionHost one reports the presence
    // it is given.
    m_form.RequestStatusChanged(m_status->status());
}

// ConnectionHost

bool RequestBridge::userSignedIn() const
{
    const TUserInfo* user = m_app.user();
    return user && user->LoggedIn();
}

bool RequestBridge::userInvisible() const
{
    return m_app.session().userInvisible();
}

bool RequestBridge::mainInterfaceShowing() const
{
    const TCustomInterf* main = m_app.mainInterf();
    return main && main->isShowing();
}

void RequestBridge::showError(const std::string& text)
{
    // The box belongs to the main message owner, has one Close button and no result handler.
    m_form.messages().ShowMessage(m_app.mainMessageOwner(), text, {m_app.voice().lang().get("_app_close")}, nullptr,
                                  mtError, {});
}

// The main interface's script hears that signing in has stopped.
void RequestBridge::fireFailure()
{
    writeLog("Signing in has stopped");
    // The Failure event reaches the main interface's script through the windows service.
    m_app.windows().fireMainEvent(SelfEvent::Failure);
}

void RequestBridge::sendPresence(UserPresence presence, const std::string& statusText)
{
    // The presence is translated to the client's own enum before it is sent with the text.
    m_channel->xmpp().SetPresence(xmppPresenceOf(presence), statusText);
}

void RequestBridge::statusChanged(UserPresence presence)
{
    m_form.RequestStatusChanged(presence);
}

} // namespace qv
