// The interface that lives in the main window for the whole run ("mwnd_qv"):
// the base interface plus the friends list's menu and events, the service's
// pushes and the table games still running for the user.
#pragma once

#include "scripthost/interfaces/custom_interf.h"
#include "scripthost/interfaces/friend_pushes.h"
#include "scripthost/interfaces/push_router.h"

#include <QMenu>
#include <QPointer>

#include <cstdint>
#include <memory>

namespace qv {

class TMenu;
enum class SelfEvent : std::uint8_t;

class TMainInterf : public TCustomInterf {
public:
    TMainInterf(InterfaceContext& context, QWidget* window, QWidget* parentPanel, QMenu* friendsMenu);
    ~TMainInterf() override;

    void DoRestart() override;
    // Shows the interface, then puts the invisibility cap on for staff who
    // chose to stay invisible (the setting "invisible"); it never takes it off.
    void ShowInterface() override;
    void FreeControls() override;
    void AfterCompile(bool success) override;

    // The pushes' effects outside the interface; the main window sets them.
    PushHandlers& pushHandlers() { return m_push; }
    // A push from the service: the main interface's lines here, the runits
    // also on the panel's OnRunits.
    void DoServerMessage(const std::string& from, const std::string& text);

    // Pushes about friends, and the answers to the user's friend requests:
    // the roster and the friends list follow, the user hears it.
    void FriendAdded(std::string_view text);
    void FriendRemoved(std::string_view text);
    void FriendNickChanged(std::string_view text);

    // The friends list's events, fired by the main window.
    void RebuildFriendsMenu();
    void FriendClicked();
    void FriendSelected();

    // Asks the service, once after sign-in, which table games still run for the
    // user besides the open ones; StartPending starts one of them per call and
    // says whether it started one.
    void CheckMyTableGames();
    void SetPendingStarts(std::string_view reply) { m_pending.setFromReply(reply); }
    bool StartPending();

    // The user becomes a viewer at every table between games whose bet is
    // above these runits; called when the runits change and when a game ends.
    void CheckBets(std::int32_t runits);

private:
    void fire(SelfEvent which);
    FriendPushPorts friendPorts();
    // Hands a table push to the table whose server id it names.
    void routeTablePush(std::deque<std::string>& lines);

    QPointer<QMenu> m_friendsNative;
    std::unique_ptr<TMenu> FriendsMenu;
    PushHandlers m_push;
    PendingStarts m_pending;
};

} // namespace qv
