/*
 * Forwards the session questions of the main window and the interfaces to the request bridge and
 * the user record that the application services hold. Either object may be absent, so each method
 * falls back to an offline, empty, zero or false answer. titleFacts gathers the title's facts from
 * both objects and reuses statusUser for the shown name. showLoginForm starts the built-in "init"
 * interface in the main interface, and blockedMessageResult may open the contact page before it
 * signs out.
 */
#include "app/app_session.h"

#include "app/app_services.h"
#include "app/request_bridge.h"
#include "core/funcs_text.h"
#include "core/glob.h"
#include "core/log.h"
#include "core/resources.h"
#include "core/userinfo.h"

#include <exception>

namespace qv {

ReadyState AppSession::readyState()
{
    RequestBridge* bridge = m_app.bridge();
    // With no bridge the session counts as Offline rather than failing.
    return bridge ? bridge->GetReadyState() : ReadyState::Offline;
}

void AppSession::requestDisconnect()
{
    if (RequestBridge* bridge = m_app.bridge())
        bridge->Disconnect();
}

void AppSession::ping()
{
    if (RequestBridge* bridge = m_app.bridge())
        bridge->Ping();
}

bool AppSession::cancelSignIn()
{
    RequestBridge* bridge = m_app.bridge();
    // False without a bridge; otherwise it is whatever the bridge's CancelSignIn reports.
    return bridge && bridge->CancelSignIn();
}

TitleFacts AppSession::titleFacts()
{
    RequestBridge* bridge = m_app.bridge();
    const TUserInfo* user = m_app.user();
    TitleFacts facts;
    facts.portable = PortableMode;
    // The channel counts only when the bridge and the user record are both present.
    facts.channelExists = bridge && user;
    if (bridge) {
        facts.state = bridge->GetReadyState();
        facts.presence = bridge->status().status();
    }
    if (user) {
        facts.signedIn = user->LoggedIn();
        facts.role = user->Role;
        facts.invisible = user->Invisible();
        // statusUser looks the user up again and composes the name with the transliteration rule.
        facts.displayName = statusUser().displayName;
    }
    return facts;
}

StatusUser AppSession::statusUser()
{
    StatusUser status;
    const TUserInfo* user = m_app.user();
    if (!user)
        return status;
    status.role = user->Role;
    status.runits = user->Runits();
    // Transliteration needs the option to be set and a language other than "ru". With no language
    // attached, code() gives "en", so the option alone decides.
    const bool translit = m_app.initBool("translit_cyrillic") && m_app.voice().langView().code() != "ru";
    status.displayName = ComposeUserName(user->NickName, user->FirstName, user->LastName, user->name, translit);
    return status;
}

// The built-in "init" ships with a later part of the program; without it the
// window still comes up, so the user is not left without a way to quit.
void AppSession::showLoginForm(bool withParameter)
{
    TCustomInterf* main = m_app.mainInterf();
    if (!main)
        return;
    if (!FindResource("QVS", "init")) {
        writeLog("The built-in interface \"init\" is missing: no sign-in form.");
        return;
    }
    try {
        // withParameter passes the single argument "0"; otherwise the list is empty.
        main->Start("init", withParameter ? std::vector<std::string>{"0"} : std::vector<std::string>{});
    } catch (const std::exception& e) {
        writeLog(std::string("The sign-in form could not start: ") + e.what());
    }
}

TRequest* AppSession::requestManager()
{
    RequestBridge* bridge = m_app.bridge();
    return bridge ? &bridge->request() : nullptr;
}

std::uint32_t AppSession::userId() const
{
    const TUserInfo* user = m_app.user();
    // Without a user record the ID is 0.
    return user ? user->ID : 0;
}

bool AppSession::userInvisible() const
{
    const TUserInfo* user = m_app.user();
    return user && user->Invisible();
}

std::string AppSession::accountName() const
{
    const TUserInfo* user = m_app.user();
    return user ? user->name : std::string();
}

bool AppSession::updaterExists() const
{
    return Updater.Exists;
}

bool AppSession::connected() const
{
    RequestBridge* bridge = m_app.bridge();
    return bridge && bridge->IsConnected();
}

TUserPresence AppSession::ownPresence() const
{
    RequestBridge* bridge = m_app.bridge();
    return bridge ? bridge->ownPresence() : TUserPresence::psOffline;
}

void AppSession::setOwnPresence(TUserPresence presence)
{
    if (RequestBridge* bridge = m_app.bridge())
        bridge->setOwnPresence(presence);
}

void AppSession::disconnect()
{
    if (RequestBridge* bridge = m_app.bridge())
        bridge->SignOut();
}

void AppSession::blockedMessageResult(int button)
{
    // Button 0 opens the service's contact page. Any button, 0 included, then signs out.
    if (button == 0)
        m_app.launch(m_app.webAddress() + "/contact-us");
    disconnect();
}

} // namespace qv
