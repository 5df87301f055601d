// The table as its window sees it: the facts the pages depend on, the texts,
// the panels to focus, the caption and leaving the table.
#include "games/table/tgam_interf.h"

#include "core/log.h"
#include "core/userinfo.h"
#include "games/window/ltablegame.h"

namespace qv {

// The handler may clear allow itself. A thrown std::exception is logged and also clears it, and
// the final allow is returned.
bool VetoAllows(const std::function<void()>& handler, bool& allow)
{
    try {
        handler();
    } catch (const std::exception& e) {
        // A handler that fails has not agreed.
        writeLog(std::string("A veto handler failed: ") + e.what());
        allow = false;
    }
    return allow;
}

TableFacts TTableGameInterf::tableFacts() const
{
    TableFacts f;
    f.compiling = IsCompiling();
    f.online = !paused();
    f.isManager = IsManager;
    f.started = Game->GetStarted();
    f.stopped = Game->GetStopped();
    f.settingsConfirmed = SettingsConfirmed;
    f.settingsPanelExists = SettingsPageBuilt;
    f.hasPlayerSelection = playerSelection() != nullptr;
    f.hasChat = chat() != nullptr;
    f.hidden = ServerMode == gsmHidden;
    // Without an own record the own-user facts keep TableFacts' defaults.
    if (const TUserInfo* me = myTableUser()) {
        f.hasOwnUser = true;
        f.ownChatOn = me->ChatEnabled();
        f.ownInvisible = me->Invisible();
        f.ownViewerOnly = me->ViewerOnly();
        f.ownGender = me->Gender;
    }
    f.ownHasSeat = Game->GetMyPlayer() != nullptr;
    f.selectedAsPlayer = SelectedAsPlayer;
    f.bet = bet();
    f.serverModeName = GameServerModeToString(ServerMode);
    return f;
}

TableTexts TTableGameInterf::tableTexts() const
{
    // Both callbacks capture this, so the texts must not outlive the table.
    return {[this](std::string_view key, int form) { return langText(key, form); },
            [this](std::string_view key, std::int64_t number) { return speech().langNumber(key, number); }};
}

void TTableGameInterf::enterPumpQueue()
{
    if (TRequest* r = requests())
        r->AddInterface(this);
}

bool TTableGameInterf::focusPlayerSelection()
{
    ITableUserPanel* selection = playerSelection();
    return selection && selection->focus();
}

bool TTableGameInterf::focusChat()
{
    ITableChat* tableChat = chat();
    return tableChat && tableChat->focus();
}

void TTableGameInterf::stopChatRecording()
{
    if (ITableChat* tableChat = chat())
        tableChat->stopRecording();
}

void TTableGameInterf::switchOwnChatOn()
{
    if (TUserInfo* me = myTableUser())
        me->SetChatEnabled(true);
}

void TTableGameInterf::showCaption(const std::string& caption)
{
    if (TTableGameForm* form = m_windowCtl.window())
        form->setWindowTitle(QString::fromStdString(caption));
}

bool TTableGameInterf::mustAskBeforeLeaving() const
{
    // Only while the game runs: after its end there is nothing to give up.
    return !isClosing() && isOnline() && gameRunning() && Game->GetMyPlayer();
}

void TTableGameInterf::askToLeaveGame()
{
    windows().queueMessage({this,
                            speech().lang("_app_question_close_game"),
                            {speech().lang("_app_ok"), speech().lang("_app_cancel")},
                            TMessageType::mtQuestion,
                            {},
                            [this](int button) {
                                // mustAskBeforeLeaving is read again at the answer, because the
                                // game may have ended while the box was open. Only then is the
                                // give-up announced.
                                if (button != 0)
                                    return;
                                if (mustAskBeforeLeaving())
                                    announceOwnGiveUp();
                                CloseInterface();
                            },
                            true});
}

} // namespace qv
