// The users at the table: who joins and leaves, the rules by which the table
// accepts or refuses changes of a user's flags, the manager's hand-over, and
// what the server learns of the own user's changes.
#include "games/table/tgam_interf.h"

#include "core/funcs_text.h"
#include "core/funcs_values.h"
#include "core/glob.h"
#include "core/log.h"
#include "core/userinfo.h"
#include "games/api/table_game_api.h"
#include "scripthost/api/notifications.h"
#include "scripthost/api/script_services.h"

namespace qv {

namespace {

// A record takes another's fields and keeps its own callbacks.
void replaceRecord(TUserInfo& target, const TUserInfo& fresh)
{
    // The six callbacks are moved out before the assignment and put back after it. The handlers
    // set by attachUserCallbacks therefore survive a fresh record's fields.
    auto onChanged = std::move(target.OnChanged);
    auto onRunits = std::move(target.OnRunitsChange);
    auto onViewer = std::move(target.OnViewerOnlyChanging);
    auto onInvisible = std::move(target.OnInvisibleChanging);
    auto onChat = std::move(target.OnChatEnabledChanged);
    auto onAway = std::move(target.OnAwayChanged);
    target = fresh;
    target.OnChanged = std::move(onChanged);
    target.OnRunitsChange = std::move(onRunits);
    target.OnViewerOnlyChanging = std::move(onViewer);
    target.OnInvisibleChanging = std::move(onInvisible);
    target.OnChatEnabledChanged = std::move(onChat);
    target.OnAwayChanged = std::move(onAway);
}

} // namespace

// Linear search that returns the first record with the id, or nullptr.
TUserInfo* TTableGameInterf::FindUser(std::uint32_t userId) const
{
    for (const auto& user : TableUsers)
        if (user->ID == userId)
            return user.get();
    return nullptr;
}

void TTableGameInterf::ShowErrorMessage(const std::string& text)
{
    windows().queueMessage({this, text, {speech().lang("_app_close")}, TMessageType::mtError, {}, {}});
}

bool TTableGameInterf::selectable(const TUserInfo& user) const
{
    // Only a user who is neither viewer only, invisible nor away can be chosen as a player.
    return !user.ViewerOnly() && !user.Invisible() && !user.Away();
}

void TTableGameInterf::offerToSelection(TUserInfo& user)
{
    ITableUserPanel* selection = playerSelection();
    if (!selection)
        return;
    // This relies on the panel ignoring a duplicate add or a missing remove, so it can be called
    // on any change.
    if (selectable(user))
        selection->addUser(user);
    else
        selection->removeUser(user);
}

void TTableGameInterf::attachUserCallbacks(TUserInfo& user)
{
    // Handlers are attached for four of the six callbacks. OnRunitsChange and OnChatEnabledChanged
    // are left as the record brings them.
    user.OnChanged = [this](TUserInfo& u) { ownUserChanged(u); };
    user.OnViewerOnlyChanging = [this](TUserInfo& u, bool& allow) { viewerOnlyChanging(u, allow); };
    user.OnInvisibleChanging = [this](TUserInfo& u, bool& allow) { invisibleChanging(u, allow); };
    user.OnAwayChanged = [this](TUserInfo& u) { awayChanged(u); };
}

void TTableGameInterf::addReplyUser(std::unique_ptr<TUserInfo> user)
{
    // A known id only takes the fresh fields. A new own record goes to the front of TableUsers,
    // and any other record goes to the back.
    if (TUserInfo* present = FindUser(user->ID)) {
        replaceRecord(*present, *user);
        return;
    }
    attachUserCallbacks(*user);
    if (user->ID == userIdAtCreation())
        TableUsers.insert(TableUsers.begin(), std::move(user));
    else
        TableUsers.push_back(std::move(user));
}

void TTableGameInterf::userConnect(std::unique_ptr<TUserInfo> user)
{
    if (!user)
        return;
    ITableUserPanel* selection = playerSelection();
    ITableChat* tableChat = chat();
    TUserInfo* target = FindUser(user->ID);
    if (target) {
        // A known user is removed from the selection here and added again below only if still
        // selectable, so the selection follows the new flags.
        replaceRecord(*target, *user);
        if (selection)
            selection->removeUser(*target);
        if (tableChat)
            tableChat->userChanged(*target);
    } else {
        attachUserCallbacks(*user);
        TableUsers.push_back(std::move(user));
        target = TableUsers.back().get();
        // An invisible newcomer is neither listed in the chat nor announced.
        if (tableChat && !target->Invisible())
            tableChat->addUser(*target);
        // The chat speaks comings and goings itself; the user would hear them twice.
        if (!target->Invisible() && !tableChat)
            m_announcer.userJoined(announcedName(*target));
    }
    if (selection && selectable(*target))
        selection->addUser(*target);
    // The game hears of returning users as well as new ones.
    Game->PlayerConnected(target->ID);
}

void TTableGameInterf::RemoveUser(std::uint32_t userId)
{
    const auto it = std::find_if(TableUsers.begin(), TableUsers.end(),
                                 [userId](const auto& u) { return u->ID == userId; });
    if (it == TableUsers.end())
        return;
    // The record is erased last because the panels, the announcement and the script API all still
    // read it.
    if (ITableChat* tableChat = chat())
        tableChat->removeUser(**it);
    if (ITableUserPanel* selection = playerSelection())
        selection->removeUser(**it);
    Game->PlayerDisconnected(userId);
    if (!(*it)->Invisible() && !chat())
        m_announcer.userLeft(announcedName(**it));
    if (const auto api = m_scriptApi.lock())
        api->forgetUser(**it);
    TableUsers.erase(it);
}

void TTableGameInterf::changeUser(std::int64_t userId, const std::string& record)
{
    TUserInfo* user = FindUser(static_cast<std::uint32_t>(userId));
    // An unknown id is ignored. A record that LoadFromString refuses is logged and leaves the old
    // fields in place.
    if (user && !user->LoadFromString(Trim(record)))
        writeLog(name() + ": a changed user record was refused");
}

void TTableGameInterf::notifyJoin(const TUserInfo& user)
{
    auto* notes = m_ctx.services ? m_ctx.services->notifications() : nullptr;
    // Only the manager is notified, only outside a running game, and only of visible users.
    if (!notes || !IsManager || gameRunning() || user.Invisible())
        return;
    notes->GetItems(UniqueName())
        .Show({nullptr, user.NickName + " " + langText("_app_user_Joins", user.Gender) + "\xE2\x80\xA6", title()});
}

void TTableGameInterf::notifyManager(const std::string& text)
{
    auto* notes = m_ctx.services ? m_ctx.services->notifications() : nullptr;
    const std::vector<std::string> fields = Explode("#", text);
    // The text is "id#name". The user is notified only on becoming manager, not while already
    // holding the role.
    if (!notes || IsManager || fields.empty() || TextToInt64(Trim(fields[0])) != userIdAtCreation())
        return;
    notes->GetItems(UniqueName())
        .Show({nullptr, speech().lang("_app_you") + " " + langText("_app_manager_changed", 2) + "\xE2\x80\xA6",
               title()});
}

void TTableGameInterf::updateManager(const std::string& text)
{
    const std::vector<std::string> fields = Explode("#", text);
    if (fields.size() < 2)
        return;
    const std::int64_t id = TextToInt64(Trim(fields[0]));
    // An id outside 1..0xFFFFFFFF makes ManagerID 0, so "-5#x" leaves no manager. Text with fewer
    // than two fields changes nothing.
    ManagerID = id > 0 && id <= 0xFFFFFFFFLL ? static_cast<std::uint32_t>(id) : 0;
    IsManager = ManagerID == userIdAtCreation();
    ManagerChanged();
}

void TTableGameInterf::ManagerChanged()
{
    TUserInfo* me = myTableUser();
    // A manager who was only watching becomes a player. Outside a running game the manager is then
    // moved to the Prepare page.
    if (IsManager && me && me->ViewerOnly())
        me->SetViewerOnly(false);
    if (ITableUserPanel* selection = playerSelection())
        selection->setManager(ManagerID);
    if (ITableChat* tableChat = chat())
        tableChat->setManager(ManagerID);
    if (Game->OnManagerChanged)
        Game->OnManagerChanged(Game->GetManager());
    if (IsManager && !gameRunning() && m_windowCtl.Tab() != TablePage::Prepare)
        SetTab(TablePage::Prepare);
    UpdateMyPresence();
    SetTitle(title());
}

void TTableGameInterf::CheckBet()
{
    TUserInfo* me = myTableUser();
    // Lifts viewer-only status from a seated own user in a running game when the bet is 0 or
    // covered. With a bet of 100, 150 runits lift it and 90 do not.
    if (gameRunning() && Game->GetMyPlayer() && me && me->ViewerOnly() && (bet() == 0 || ownRunits() >= bet()))
        me->SetViewerOnly(false);
}

void TTableGameInterf::ownUserChanged(TUserInfo& user)
{
    // Skipped while the table or the application closes. Only the own user's changes go to the
    // server (codes 8 and 7), but panels refresh for any user.
    if (isClosing() || AppClosing)
        return;
    if (user.ID == userIdAtCreation())
        SendRequest("changeuser", [this](TReqStatus s, const std::string&, const std::string& b) {
            plainResult(s, b, 8, 7);
        }, {user.SaveToString()});
    if (ITableUserPanel* selection = playerSelection())
        selection->userChanged(user);
    if (ITableChat* tableChat = chat())
        tableChat->userChanged(user);
}

void TTableGameInterf::viewerOnlyChanging(TUserInfo& user, bool& allow)
{
    // Every change is refused until the interface is initialized.
    allow = initialized();
    if (!allow)
        return;
    const bool own = user.ID == userIdAtCreation();
    // When ViewerOnly() reads false, the own user needs runits covering a non-zero bet. When it
    // reads true for the own manager, the change is refused and a hand-over is requested;
    // updateManagerResult sets the flag later.
    if (!user.ViewerOnly()) {
        if (own && bet() != 0 && ownRunits() < bet()) {
            allow = false;
            windows().queueMessage({this,
                                    FormatFirst(speech().lang("_app_error_not_enough_runits"),
                                                speech().langNumber("_app_runits_of", bet())),
                                    {speech().lang("_app_close")}, TMessageType::mtError, {}, {}});
            return;
        }
    } else if (own && IsManager) {
        allow = false;
        handOverManager();
    }
    if (allow && (user.ViewerOnly() || user.Invisible()))
        if (ITableUserPanel* selection = playerSelection())
            selection->removeUser(user);
    if (own && user.ViewerOnly())
        SelectedAsPlayer = false;
    SetTitle(title());
}

void TTableGameInterf::handOverManager()
{
    // The first user in list order who is not the own user, not viewer only and not invisible is
    // proposed as manager, as "id#name". If there is none, an error box is shown.
    for (const auto& candidate : TableUsers) {
        if (candidate->ID == userIdAtCreation() || candidate->ViewerOnly() || candidate->Invisible())
            continue;
        playSound("request.ogg");
        SendRequest("updtmngr", result(&TTableGameInterf::updateManagerResult),
                    {std::to_string(candidate->ID) + "#" + candidate->name});
        return;
    }
    windows().queueMessage({this, speech().lang("_app_error_change_viewer_only_status_nobody"),
                            {speech().lang("_app_close")}, TMessageType::mtError, {}, {}});
}

void TTableGameInterf::invisibleChanging(TUserInfo& user, bool& allow)
{
    allow = true;
    // Only the own user's change with Invisible() reading true is tested. It is refused unless the
    // own record is invisible, and always for the manager or a seated player in a running game.
    if (user.ID == userIdAtCreation() && user.Invisible()) {
        if (!ownRecord().Invisible() || IsManager || (gameRunning() && Game->GetMyPlayer()))
            allow = false;
    }
    if (!allow)
        return;
    if (ITableChat* tableChat = chat())
        tableChat->userInvisibleChanged(user);
    offerToSelection(user);
    SetTitle(title());
}

void TTableGameInterf::awayChanged(TUserInfo& user)
{
    // Before initialization an away change leaves the selection untouched.
    if (initialized())
        offerToSelection(user);
}

} // namespace qv
