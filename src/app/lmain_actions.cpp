// The main window's reactions that go beyond its own controls: the quit
// question while games run, the away step, and the client update.
#include "app/lmain.h"

#include "core/files.h"
#include "core/log.h"

namespace qv {

DownloadPolicy MainFormHost::updatePolicy()
{
    DownloadPolicy policy;
    policy.httpsOnly = true;
    policy.requireExpectedSize = true;
    return policy;
}

void TMainForm::aQuitExecute()
{
    const int games = m_host.runningGames();
    if (games == 0) {
        setAppClosing();
        close();
        return;
    }
    const LangSource& lang = m_host.lang();
    m_messages->QueueMessage(m_host.mainMessageOwner(), lang.getNumDecl("_app_question_close_all_games", 1, games),
                             {lang.get("_app_ok"), lang.get("_app_cancel")},
                             [this](int button) { QuitGamesResult(button); }, mtQuestion, {});
}

// Not closing beforehand: the close handler says goodbye as for a plain close.
void TMainForm::QuitGamesResult(int button)
{
    if (button != 0)
        return;
    m_host.closeRunningGames();
    close();
}

void TMainForm::AppActivate()
{
    m_deactivatedAt.reset();
    m_appActive = true;
    if (!m_appClosing)
        m_host.setAwayInGames(false);
}

void TMainForm::AppDeactivate()
{
    m_deactivatedAt = m_clock.now();
    m_appActive = false;
}

void TMainForm::EvrySecondTimer()
{
    if (m_appClosing || !m_deactivatedAt)
        return;
    if (m_clock.now() - *m_deactivatedAt <= AwayAfter)
        return;
    m_deactivatedAt.reset();
    m_host.setAwayInGames(!m_appActive);
}

void TMainForm::showWindowError(const std::string& text)
{
    const LangSource& lang = m_host.lang();
    m_messages->ShowMessage(m_host.mainMessageOwner(), text, {lang.get("_app_close")}, nullptr, mtError, {});
}

// The installer comes over https only, must have the announced size, and is
// started with an argument vector; one that cannot run here is reported and
// the program keeps running.
bool TMainForm::doUpdateClient()
{
    const UpdateOffer offer = m_host.updateOffer();
    if (!offer.exists)
        return false;
    if (m_host.tempFolder().empty()) {
        writeLog("Client update: no temporary folder to download into");
        return false;
    }
    const std::string target = InstallerTarget(m_host.tempFolder());
    {
        TDownloaderForm downloader(this, m_host.lang(), {offer.url, offer.size}, target, "_app_downloader",
                                   m_host.updatePolicy());
        if (downloader.exec() != QDialog::Accepted || !PathIsFile(target)) {
            const HttpGetResult& result = downloader.downloadResult();
            if (result.outcome != HttpGetOutcome::Stopped) {
                writeLog("Client update not downloaded: " + result.detail);
                showWindowError(m_host.lang().get("_app_error_failure") + "\n" + result.detail);
            }
            return false;
        }
    }
    const InstallerStart start = m_host.startInstaller(target, offer.silent);
    if (!start.started) {
        writeLog("Client installer not started: " + start.error);
        RemoveLeftoverInstaller(target, m_host.tempFolder());
        showWindowError(m_host.lang().get("_app_error_failure") + "\n" + start.error);
        return false;
    }
    m_host.installerStarted(target);
    close();
    return true;
}

} // namespace qv
