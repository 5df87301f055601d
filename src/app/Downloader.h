// The download window: a small modal window with a progress bar and a Cancel
// button around one HTTP(S) GET on a worker thread. It ends with Accepted when
// the file was saved and Rejected otherwise (failure, time-out, Cancel, Esc or
// the close button); result() tells why.
#pragma once

#include "app/app_ports.h"
#include "app/http_get.h"

#include <QDialog>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

class QProgressBar;
class QPushButton;

namespace qv {

// What to fetch: the address and the expected size in bytes (0 = unknown).
struct DownloadContent {
    std::string url;
    std::int64_t size = 0;
};

// How strictly to fetch; the defaults suit content archives.
struct DownloadPolicy : FetchPolicy {
    bool requireExpectedSize = false;
};

class TDownloaderForm : public QDialog {
    Q_OBJECT
public:
    // Starts the download at once; the target is the local file name the caller
    // chose (never derived from the address). sink replaces the file writer;
    // the stall time-out is measured on clock, which must outlive the window.
    TDownloaderForm(QWidget* owner, const LangSource& lang, DownloadContent content, std::string target,
                    std::string captionKey, DownloadPolicy policy = {}, std::unique_ptr<ByteSink> sink = nullptr,
                    const SteadyClock& clock = SteadyClock::system());
    ~TDownloaderForm() override;

    void ApplyTexts();
    const HttpGetResult& downloadResult() const { return m_result; }

    QProgressBar* Progress = nullptr;
    QPushButton* bCancel = nullptr;

public slots:
    // Cancel, Esc and the close button all land here: the transfer stops at once.
    void reject() override;

private:
    void onProgress(qint64 received);
    void onFinished(const HttpGetResult& result);

    const LangSource& m_lang;
    DownloadContent m_content;
    std::string m_captionKey;
    std::unique_ptr<ByteSink> m_sink;
    std::atomic<bool> m_stop{false};
    bool m_finished = false;
    HttpGetResult m_result;
    std::thread m_worker;
};

} // namespace qv
