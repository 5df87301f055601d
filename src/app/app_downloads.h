// What the application fetches: content archives through the download window,
// the codec of the interface cache files, and the client update with its
// installer.
#pragma once

#include "app/lmain.h"
#include "scripthost/interfaces/download_host.h"

namespace qv {

class AppServices;

// How a content archive is fetched: exactly the announced size (0: unknown).
DownloadPolicy ContentDownloadPolicy(std::uint64_t announcedSize);

class AppDownloads final : public MainFormUpdates, public IDownloadHost {
public:
    explicit AppDownloads(AppServices& app)
        : m_app(app)
    { }

    // The interfaces' view.
    DownloadResult download(const std::string& url, const std::string& target, std::uint64_t expectedSize) override;
    PackFn packer() override;
    UnpackFn unpacker() override;

    // The main window's view of the client update.
    UpdateOffer updateOffer() override;
    DownloadPolicy updatePolicy() override;
    InstallerStart startInstaller(const std::string& path, bool silent) override;
    void installerStarted(const std::string& path) override;
    std::string deleteFileSetting() override;
    void clearDeleteFileSetting() override { storeDeleteFile({}); }
    std::string tempFolder() override;

private:
    // init/"deletefile", stored at once; nothing while it is not registered.
    void storeDeleteFile(const std::string& path);

    AppServices& m_app;
};

} // namespace qv
