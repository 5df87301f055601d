/*
 * Runs the download window: the constructor builds the bar and Cancel button, then starts a worker
 * thread that runs httpGet into the sink. The worker posts progress and the final result back to
 * the window's thread as queued calls. Whichever of reject and onFinished runs first sets
 * m_finished and fixes the result, and later arrivals are ignored. The destructor raises the stop
 * flag and joins the worker, so the this pointer the worker holds stays valid while it runs.
 */
#include "app/Downloader.h"

#include "core/log.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace qv {

namespace {

// The bar counts in bytes while that fits an int, else in KiB.
int barUnits(std::int64_t bytes, std::int64_t total)
{
    // Range and value both pass the same total, so they switch units together; for example, a 3
    // GiB total exceeds INT_MAX, so 2 GiB received shows as 2097152 KiB.
    return int(total > INT_MAX ? bytes / 1024 : bytes);
}

} // namespace

TDownloaderForm::TDownloaderForm(QWidget* owner, const LangSource& lang, DownloadContent content, std::string target,
                                 std::string captionKey, DownloadPolicy policy, std::unique_ptr<ByteSink> sink,
                                 const SteadyClock& clock)
    : QDialog(owner), m_lang(lang), m_content(std::move(content)), m_captionKey(std::move(captionKey)),
      m_sink(sink ? std::move(sink) : std::make_unique<PartFileSink>(target))
{
    setObjectName(QStringLiteral("TDownloaderForm"));
    setModal(true);
    setMinimumWidth(260);
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setTextVisible(true);
    // A size of 0 is unknown: the bar stays still instead of running a busy animation.
    const std::int64_t size = std::max<std::int64_t>(m_content.size, 0);
    Progress->setRange(0, std::max(1, barUnits(size, size)));
    Progress->setValue(0);
    bCancel = new QPushButton(this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    bCancel->setDefault(true);
    connect(bCancel, &QPushButton::clicked, this, &TDownloaderForm::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(bCancel);
    auto* box = new QVBoxLayout(this);
    box->addWidget(Progress);
    box->addLayout(row);
    ApplyTexts();
    bCancel->setFocus();

    HttpGetOptions options;
    // Copies only the FetchPolicy part of policy into the options.
    static_cast<FetchPolicy&>(options) = policy;
    options.url = m_content.url;
    options.expectedSize = size;
    options.requireExpectedSize = policy.requireExpectedSize;
    // The thread holds this and clock by reference, which is why the destructor must join it
    // before the window goes.
    m_worker = std::thread([this, options, &clock] {
        const auto progress = [this](std::int64_t received) {
            // Queued, so onProgress runs on the window's thread and never touches the bar from the
            // worker.
            QMetaObject::invokeMethod(this, [this, received] { onProgress(received); }, Qt::QueuedConnection);
        };
        const HttpGetResult r = httpGet(options, *m_sink, m_stop, progress, clock);
        m_sink.reset(); // an unsaved part file goes now, not when the window is freed
        QMetaObject::invokeMethod(this, [this, r] { onFinished(r); }, Qt::QueuedConnection);
    });
}

TDownloaderForm::~TDownloaderForm()
{
    // Setting stop before the join lets httpGet return early instead of making the join wait out
    // the whole transfer.
    m_stop = true;
    if (m_worker.joinable())
        m_worker.join();
}

void TDownloaderForm::ApplyTexts()
{
    const std::string caption = m_lang.get(m_captionKey.empty() ? "_app_synchronizer" : m_captionKey);
    setWindowTitle(QString::fromStdString(caption));
    Progress->setAccessibleName(QString::fromStdString(caption));
    const QString cancel = QString::fromStdString(m_lang.get("_app_cancel"));
    bCancel->setText(cancel);
    bCancel->setAccessibleName(cancel);
}

void TDownloaderForm::reject()
{
    m_stop = true;
    // A Cancel that comes first keeps the Stopped result, and the worker's later onFinished
    // returns at once.
    if (!m_finished) {
        m_finished = true;
        m_result = HttpGetResult{HttpGetOutcome::Stopped, 0, 0, "stopped"};
    }
    QDialog::reject();
}

void TDownloaderForm::onProgress(qint64 received)
{
    if (m_finished || m_content.size <= 0)
        return;
    // The clamp holds the bar at full when more bytes arrive than the expected size.
    Progress->setValue(std::min(Progress->maximum(), barUnits(received, m_content.size)));
}

void TDownloaderForm::onFinished(const HttpGetResult& result)
{
    if (m_finished)
        return;
    m_finished = true;
    m_result = result;
    if (result.outcome == HttpGetOutcome::Saved) {
        accept();
        return;
    }
    writeLog("Download failed: " + m_content.url + " / " + result.detail);
    QDialog::reject();
}

} // namespace qv
