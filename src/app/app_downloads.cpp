/*
 * Provides downloads and the client update for the application. The script interfaces get a modal
 * download window, and the interface cache codec through packer and unpacker. The main window gets
 * the update offer from the global Updater record, its download policy and the installer launch.
 * After the installer starts, its path is written to the init "deletefile" parameter;
 * deleteFileSetting reads that value back, and clearDeleteFileSetting empties it.
 */
#include "app/app_downloads.h"

#include "app/Downloader.h"
#include "app/app_services.h"
#include "core/files.h"
#include "core/funcs_system.h"
#include "core/glob.h"
#include "core/init_params.h"
#include "core/packing.h"

#include <QDialog>

namespace qv {

DownloadResult AppDownloads::download(const std::string& url, const std::string& target, std::uint64_t expectedSize)
{
    TDownloaderForm downloader(m_app.form(), m_app.voice().langView(), {url, static_cast<std::int64_t>(expectedSize)},
                               target, {}, ContentDownloadPolicy(expectedSize));
    if (downloader.exec() == QDialog::Accepted)
        return DownloadResult::Ok;
    // A rejected window is classified by its HTTP outcome: Stopped becomes Cancelled, TooLarge
    // becomes WrongSize, and every other outcome becomes Failed.
    switch (downloader.downloadResult().outcome) {
    case HttpGetOutcome::Stopped:
        return DownloadResult::Cancelled;
    case HttpGetOutcome::TooLarge:
        return DownloadResult::WrongSize;
    default:
        return DownloadResult::Failed;
    }
}

DownloadPolicy ContentDownloadPolicy(std::uint64_t announcedSize)
{
    // The service announces the archive's size: a body that runs past it is
    // stopped there, as an installer's is, not at the general cap.
    DownloadPolicy policy;
    // A size of 0 means unknown, so no exact size is required.
    policy.requireExpectedSize = announcedSize > 0;
    return policy;
}

PackFn AppDownloads::packer()
{
    return [](std::string_view text) { return PackText(text); };
}

UnpackFn AppDownloads::unpacker()
{
    return coreUnpack;
}

UpdateOffer AppDownloads::updateOffer()
{
    return {Updater.Exists, Updater.Silent, Updater.URL, Updater.Size};
}

DownloadPolicy AppDownloads::updatePolicy()
{
    DownloadPolicy policy;
    // The update must come over HTTPS, have exactly the announced size and be checked against the
    // configured CA file.
    policy.httpsOnly = true;
    policy.requireExpectedSize = true;
    policy.caFile = m_app.settings().caFile;
    return policy;
}

InstallerStart AppDownloads::startInstaller(const std::string& path, bool silent)
{
    // The installation folder is the parent of the program's folder.
    return StartInstaller(path, silent, ExtractParentDir(Dirs.Root));
}

void AppDownloads::installerStarted(const std::string& path)
{
    storeDeleteFile(path);
}

std::string AppDownloads::deleteFileSetting()
{
    return m_app.initText("deletefile");
}

void AppDownloads::storeDeleteFile(const std::string& path)
{
    // If "deletefile" is not registered, nothing is written or saved.
    if (!m_app.initParam("deletefile"))
        return;
    m_app.config()->Sections(InitSectionName).SetParam("deletefile", path);
    m_app.saveConfig();
}

std::string AppDownloads::tempFolder()
{
    return Dirs.Temp;
}

} // namespace qv
