// The main window's reactions that go beyond its own controls: the quit
// question while games run, the away step, and the client update.
#include "app/lmain.h"

#include "core/files.h"
#include "core/log.h"

#include <QTimer>

#include <algorithm>

namespace qv {

DownloadPolicy MainFormUpdates::updatePolicy()
{
    DownloadPolicy policy;
    policy.httpsOnly = true;
    policy.requireExpectedSize = true;
    return policy;
}

void TMainForm::aQuitExecute()
{
    const int games = m_host.games.runningGames();
    if (games == 0) {
        setAppClosing();
        close();
        return;
    }
    const LangSource& lang = m_host.voice.lang();
    m_messages->QueueMessage(m_host.parts.mainMessageOwner(),
                             lang.getNumDecl("_app_question_close_all_games", 1, games),
                             {lang.get("_app_ok"), lang.get("_app_cancel")},
                             [this](int button) { QuitGamesResult(button); }, mtQuestion, {});
}

// Not closing beforehand: the close handler says goodbye as for a plain close.
void TMainForm::QuitGamesResult(int button)
{
    if (button != 0)
        return;
    m_host.games.closeRunningGames();
    close();
}

void TMainForm::AppActivate()
{
    m_deactivatedAt.reset();
    EvrySecond->stop();
    m_appActive = true;
    if (!m_appClosing)
        m_host.games.setAwayInGames(false);
}

void TMainForm::AppDeactivate()
{
    m_deactivatedAt = m_clock.now();
    m_appActive = false;
    EvrySecond->start(int(std::chrono::milliseconds(AwayAfter + std::chrono::seconds(1)).count()));
}

void TMainForm::EvrySecondTimer()
{
    EvrySecond->stop();
    if (m_appClosing || !m_deactivatedAt)
        return;
    // The first whole second after AwayAfter, as a timer ticking every second would find it.
    const auto due = *m_deactivatedAt + AwayAfter + std::chrono::seconds(1);
    if (m_clock.now() - *m_deactivatedAt <= AwayAfter) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - m_clock.now());
        EvrySecond->start(int(std::max<std::chrono::milliseconds::rep>(left.count(), 1)));
        return;
    }
    m_deactivatedAt.reset();
    m_host.games.setAwayInGames(!m_appActive);
}

void TMainForm::showWindowError(const std::string& text)
{
    const LangSource& lang = m_host.voice.lang();
    m_messages->ShowMessage(m_host.parts.mainMessageOwner(), text, {lang.get("_app_close")}, nullptr, mtError, {});
}

// The installer comes over https only, must have the announced size, and is
// started with an argument vector; one that cannot run here is reported and
// the program keeps running.
bool TMainForm::doUpdateClient()
{
    const UpdateOffer offer = m_host.updates.updateOffer();
    if (!offer.exists)
        return false;
    if (m_host.updates.tempFolder().empty()) {
        writeLog("Client update: no temporary folder to download into");
        return false;
    }
    const std::string target = InstallerTarget(m_host.updates.tempFolder());
    {
        TDownloaderForm downloader(this, m_host.voice.lang(), {offer.url, offer.size}, target, "_app_downloader",
                                   m_host.updates.updatePolicy());
        if (downloader.exec() != QDialog::Accepted || !PathIsFile(target)) {
            const HttpGetResult& result = downloader.downloadResult();
            if (result.outcome != HttpGetOutcome::Stopped) {
                writeLog("Client update not downloaded: " + result.detail);
                showWindowError(m_host.voice.lang().get("_app_error_failure") + "\n" + result.detail);
            }
            return false;
        }
    }
    const InstallerStart start = m_host.updates.startInstaller(target, offer.silent);
    if (!start.started) {
        writeLog("Client installer not started: " + start.error);
        RemoveLeftoverInstaller(target, m_host.updates.tempFolder());
        showWindowError(m_host.voice.lang().get("_app_error_failure") + "\n" + start.error);
        return false;
    }
    m_host.updates.installerStarted(target);
    close();
    return true;
}

} // namespace qv
