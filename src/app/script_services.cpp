#include "app/script_services.h"

#include "app/app_services.h"
#include "app/request_bridge.h"
#include "audio/audio_output.h"
#include "core/log.h"
#include "games/api/board_api.h"
#include "games/api/interface_card_binding.h"
#include "games/state/game.h"
#include "games/table/tgam_interf.h"
#include "scripthost/api/notifications.h"
#include "service/request/sign_in.h"
#include "service/xmpp/roster.h"

#include <QApplication>

#include <algorithm>

namespace qv {

namespace {

// An account name becomes the node of an XMPP address: a name that would
// carry a domain or a resource of its own is no account name.
bool isAccountName(const std::string& account)
{
    return !account.empty() && std::ranges::none_of(account, [](char ch) {
        return ch == '@' || ch == '/' || static_cast<unsigned char>(ch) <= ' ';
    });
}

} // namespace

AppScriptServices::AppScriptServices(AppServices& app)
    : m_app(app)
    , m_notifications(std::make_unique<TNotifications>())
{ }

AppScriptServices::~AppScriptServices() = default;

TConfigManager* AppScriptServices::appConfig()
{
    return m_app.config();
}

TSpeech* AppScriptServices::speech()
{
    return m_app.speechObject();
}

TLang* AppScriptServices::language()
{
    return m_app.language();
}

TUserInfo* AppScriptServices::user()
{
    return m_app.user();
}

AudioOutput* AppScriptServices::audioOutput()
{
    return m_app.audioOutput();
}

TAudioRecorder* AppScriptServices::recorder()
{
    return m_app.recorder();
}

void AppScriptServices::refreshTexts()
{
    if (TMainForm* form = m_app.form())
        form->SetTextControls();
}

void AppScriptServices::beep()
{
    // The desktop's bell is silent on most desktops and never reaches the
    // headphones of a user of our mixer: our own short beep does.
    m_app.voice().sounds().play("beep_short.ogg");
}

std::string AppScriptServices::webHost() const
{
    return m_app.settings().domain;
}

bool AppScriptServices::openUrl(TCustomInterf& caller, const std::string& url)
{
    return m_app.OpenUrl(caller, url);
}

void AppScriptServices::login(const std::string& account, const std::string& password)
{
    RequestBridge* bridge = m_app.bridge();
    if (!bridge)
        return;
    if (!isAccountName(account)) {
        writeLog("Sign-in refused: the account name is not a plain name");
        bridge->RefuseLogin();
        return;
    }
    bridge->Login(account, password);
    // The service's answer comes with sounds: the sound system starts while it is awaited.
    if (AudioOutput* audio = m_app.audioOutput())
        audio->engine().prepareOutput();
}

void AppScriptServices::authorize()
{
    if (RequestBridge* bridge = m_app.bridge())
        Authorize(bridge->request(), *bridge);
}

bool AppScriptServices::friendExists(const std::string& name)
{
    RequestBridge* bridge = m_app.bridge();
    return bridge && bridge->FriendExists(name);
}

std::string AppScriptServices::password() const
{
    RequestBridge* bridge = m_app.bridge();
    return bridge ? bridge->xmpp().Password() : std::string();
}

void AppScriptServices::restartApplication()
{
    if (TMainForm* form = m_app.form()) {
        form->setAppClosing();
        form->close();
    }
}

bool AppScriptServices::updateClient()
{
    TMainForm* form = m_app.form();
    return form && form->doUpdateClient();
}

TRoster* AppScriptServices::findFriend(const std::string& name, bool create)
{
    RequestBridge* bridge = m_app.bridge();
    if (!bridge)
        return nullptr;
    // Only an account name may become a new roster entry (and an address).
    if (create && !isAccountName(name)) {
        writeLog("A friend push with a name that is no account name was dropped");
        return nullptr;
    }
    return bridge->FindFriend(name, create);
}

TRoster* AppScriptServices::selectedFriend()
{
    RequestBridge* bridge = m_app.bridge();
    TMainForm* form = m_app.form();
    if (!bridge || !form)
        return nullptr;
    const std::string jid = form->selectedFriend().toStdString();
    return jid.empty() ? nullptr : bridge->FindFriend(jid, false);
}

void AppScriptServices::sendSubscription(const std::string& name, const std::string& type)
{
    if (RequestBridge* bridge = m_app.bridge(); bridge && isAccountName(name))
        bridge->SendSubscription(name, type);
}

void AppScriptServices::friendChanged(TRoster& item, TXMPPRosterChangeType kind)
{
    if (RequestBridge* bridge = m_app.bridge())
        bridge->FriendChanged(item, kind);
}

void AppScriptServices::friendDeleted(TRoster& item)
{
    if (RequestBridge* bridge = m_app.bridge())
        bridge->FriendDeleted(item);
}

void AppScriptServices::bindDrawing(TCustomInterf& interf, InterfaceApi& api, bool, bool cards)
{
    // The card table builds on the board, so both kinds get the board classes.
    BindBoardApi(interf, api, this);
    // A table game's card table plays on its game; elsewhere a card table has
    // no game: it shows cards, and its commands are refused.
    if (!cards)
        return;
    std::function<TGame*()> game;
    if (auto* table = dynamic_cast<TTableGameInterf*>(&interf))
        game = [table] { return table->Game.get(); };
    BindInterfaceCardClasses(interf, api, this, std::move(game));
}

} // namespace qv
