/*
 * TMainInterf is the base interface plus the friends menu, the service's pushes and the table
 * games still pending for the user. A push reaches DoServerMessage, which routes it through a copy
 * of the main window's handlers: the copy's runits handler also fires the panel's event, its
 * friend handlers point at this object, and when the window set no table handler, table pushes go
 * to the open table interface with the same server id. The menu wrapper is made on the first
 * rebuild and dropped in FreeControls and on destruction. CheckMyTableGames fills the pending
 * list, and StartPending takes one entry from it per call.
 */
#include "scripthost/interfaces/main_interf.h"

#include "audio/audio_manager.h"
#include "core/config_manager.h"
#include "core/funcs_text.h"
#include "core/glob.h"
#include "core/init_params.h"
#include "core/log.h"
#include "core/userinfo.h"
#include "scripthost/api/script_services.h"
#include "scripthost/controls/crosscontrols_basic.h"
#include "scripthost/controls/script_menus.h"
#include "scripthost/interfaces/bet_table.h"
#include "scripthost/interfaces/interface_list.h"
#include "scripthost/interfaces/speech_host.h"

namespace qv {

TMainInterf::TMainInterf(InterfaceContext& context, QWidget* window, QWidget* parentPanel, QMenu* friendsMenu)
    : TCustomInterf(context, "mwnd_qv", window, parentPanel)
    , m_friendsNative(friendsMenu)
{ }

TMainInterf::~TMainInterf()
{
    FriendsMenu.reset();
}

void TMainInterf::DoRestart()
{
    TCustomInterf::DoRestart();
    // The base restart comes first; the panel then fills the kept or new menu wrapper again.
    RebuildFriendsMenu();
}

void TMainInterf::ShowInterface()
{
    TCustomInterf::ShowInterface();
    IScriptServices* app = services();
    TUserInfo* user = app ? app->user() : nullptr;
    const TConfigManager* config = app ? app->appConfig() : nullptr;
    // Only role 2 and above is handled, and a user who is already invisible is left alone.
    if (!user || !config || user->Role < 2 || user->Invisible())
        return;
    const TConfigSection* init = config->FindSection(InitSectionName);
    const TConfigParam* invisible = init ? init->FindParam("invisible") : nullptr;
    // Through the setter: its veto handler may still refuse.
    if (invisible && invisible->AsBool())
        user->SetInvisible(true);
}

void TMainInterf::FreeControls()
{
    // The wrapper goes before the base frees the controls; the next RebuildFriendsMenu makes a new
    // one.
    FriendsMenu.reset();
    TCustomInterf::FreeControls();
}

void TMainInterf::AfterCompile(bool success)
{
    TCustomInterf::AfterCompile(success);
    // A failed compile leaves the menu as it was.
    if (success)
        RebuildFriendsMenu();
}

void TMainInterf::RebuildFriendsMenu()
{
    TSelf* panel = rootPanel();
    // The QPointer turns null once the native menu is destroyed, and then nothing is built.
    if (!panel || !m_friendsNative)
        return;
    // One wrapper is made and kept; the panel refills it on every call.
    if (!FriendsMenu)
        FriendsMenu = std::make_unique<TMenu>(m_friendsNative.data(), TMenu::Kind::Context, this);
    panel->DoFriendsMenu(*FriendsMenu);
}

void TMainInterf::FriendClicked()
{
    fire(SelfEvent::FriendClick);
}

void TMainInterf::FriendSelected()
{
    fire(SelfEvent::FriendSelect);
}

void TMainInterf::fire(SelfEvent which)
{
    if (TSelf* panel = rootPanel())
        panel->fireEvent(which);
}

void TMainInterf::DoServerMessage(const std::string& /*from*/, const std::string& text)
{
    // Copying keeps m_push unchanged. The wrapped runits handler calls the window's own handler,
    // then the panel's event. The three friend handlers are always replaced, while a table handler
    // the window set is kept.
    PushHandlers handlers = m_push;
    handlers.runits = [this](std::int32_t total, std::int32_t change) {
        if (m_push.runits)
            m_push.runits(total, change);
        fire(SelfEvent::Runits);
    };
    handlers.friendAdded = [this](const std::string& value) { FriendAdded(value); };
    handlers.friendRemoved = [this](const std::string& value) { FriendRemoved(value); };
    handlers.friendNickChanged = [this](const std::string& value) { FriendNickChanged(value); };
    if (!handlers.tablePush)
        handlers.tablePush = [this](std::deque<std::string>& lines) { routeTablePush(lines); };
    RoutePush(text, handlers);
}

FriendPushPorts TMainInterf::friendPorts()
{
    FriendPushPorts p;
    p.session = scriptSession();
    p.play = [this](const std::string& sound) {
        if (TAudioManager* sounds = audioManager())
            sounds->GetSound(sound)->Play(true);
    };
    p.speak = [this](const std::string& text) { speech().speak(text); };
    p.lang = [this](std::string_view key) { return speech().lang(key); };
    p.isAdmin = [](const std::string& user) { return InArray(user, ServerList_au); };
    return p;
}

void TMainInterf::FriendAdded(std::string_view text)
{
    ::qv::FriendAdded(friendPorts(), text);
}

void TMainInterf::FriendRemoved(std::string_view text)
{
    ::qv::FriendRemoved(friendPorts(), text);
}

void TMainInterf::FriendNickChanged(std::string_view text)
{
    ::qv::FriendNickChanged(friendPorts(), text);
}

void TMainInterf::routeTablePush(std::deque<std::string>& lines)
{
    // A table that has no server yet (id 0) never takes a push.
    const std::optional<std::int32_t> id = TablePushServerId(lines.front());
    // A line that does not read as a number, or that names id 0, goes down the drop path.
    if (id && *id != 0) {
        for (std::size_t i = 0; i < interfaceList().size(); ++i) {
            TCustomInterf* table = interfaceList().at(i);
            // Only the first matching table gets the push, and this interface is skipped.
            if (table != this && table->isTableGame() && table->tableServerId() == *id) {
                table->handleTablePush(lines);
                return;
            }
        }
    }
    // RoutePush only calls here with at least one line, so front() exists.
    writeLog("A table push was dropped: " + lines.front().substr(0, 200));
    // The lines that belong to it go too: they are no pushes of their own.
    const std::string keyword = lines.front().substr(0, lines.front().find('='));
    lines.pop_front();
    // tgam_changeconf takes one following line; sendcmd, tgambot, msgtxt and msgvc take every line
    // left in the push; any other keyword takes only its own line.
    if (keyword == "tgam_changeconf" && !lines.empty())
        lines.pop_front();
    else if (keyword == "sendcmd" || keyword == "tgambot" || keyword == "msgtxt" || keyword == "msgvc")
        lines.clear();
}

void TMainInterf::CheckMyTableGames()
{
    // The server ids of the open table games are sent as the request's parameters.
    std::vector<std::string> open;
    for (std::size_t i = 0; i < interfaceList().size(); ++i)
        if (interfaceList().at(i)->isTableGame())
            open.push_back(std::to_string(interfaceList().at(i)->tableServerId()));
    SendRequest(
        "checkmytabgams",
        [this](TReqStatus status, const std::string&, const std::string& reply) {
            // Only a reply sets the list, and an empty or "no" reply keeps what was there.
            if (status == TReqStatus::rsReply)
                m_pending.setFromReply(reply);
        },
        open);
}

bool TMainInterf::StartPending()
{
    std::optional<PendingStart> next = m_pending.takeNext();
    if (!next)
        return false;
    Start(next->name, {"open", next->argument});
    return true;
}

void TMainInterf::CheckBets(std::int32_t runits)
{
    for (std::size_t i = 0; i < interfaceList().size(); ++i) {
        auto* table = dynamic_cast<IBetTable*>(interfaceList().at(i));
        const std::optional<BetSeat> seat = table ? table->betSeat() : std::nullopt;
        // With a bet of 500 and runits of 300 between games, the user becomes a viewer; a bet of
        // 300 keeps the seat.
        if (seat && !seat->gameInProgress && seat->bet > runits && seat->mayBecomeViewer)
            table->becomeViewerForBet();
    }
}

} // namespace qv
