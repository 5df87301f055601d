#include "scripthost/interfaces/main_interf.h"

#include "core/config_manager.h"
#include "core/init_params.h"
#include "core/userinfo.h"
#include "scripthost/api/script_services.h"
#include "scripthost/controls/crosscontrols_basic.h"
#include "scripthost/controls/script_menus.h"

namespace qv {

TMainInterf::TMainInterf(InterfaceContext& context, QWidget* window, QWidget* parentPanel, QMenu* friendsMenu)
    : TCustomInterf(context, "mwnd_qv", window, parentPanel), m_friendsNative(friendsMenu)
{
}

TMainInterf::~TMainInterf()
{
    FriendsMenu.reset();
}

void TMainInterf::DoRestart()
{
    TCustomInterf::DoRestart();
    RebuildFriendsMenu();
}

void TMainInterf::ShowInterface()
{
    TCustomInterf::ShowInterface();
    IScriptServices* app = services();
    TUserInfo* user = app ? app->user() : nullptr;
    const TConfigManager* config = app ? app->appConfig() : nullptr;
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
    FriendsMenu.reset();
    TCustomInterf::FreeControls();
}

void TMainInterf::AfterCompile(bool success)
{
    TCustomInterf::AfterCompile(success);
    if (success)
        RebuildFriendsMenu();
}

void TMainInterf::RebuildFriendsMenu()
{
    TSelf* panel = rootPanel();
    if (!panel || !m_friendsNative)
        return;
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
    PushHandlers handlers = m_push;
    handlers.runits = [this](std::int32_t total, std::int32_t change) {
        if (m_push.runits)
            m_push.runits(total, change);
        fire(SelfEvent::Runits);
    };
    RoutePush(text, handlers);
}

void TMainInterf::CheckMyTableGames()
{
    // No table-game interface tells its server identifier yet, so none is listed as open.
    SendRequest(
        "checkmytabgams",
        [this](TReqStatus status, const std::string&, const std::string& reply) {
            if (status == TReqStatus::rsReply)
                m_pending.setFromReply(reply);
        },
        {});
}

bool TMainInterf::StartPending()
{
    std::optional<PendingStart> next = m_pending.takeNext();
    if (!next)
        return false;
    Start(next->name, {"open", next->argument});
    return true;
}

} // namespace qv
