// The HTML view's bound: whatever the document, what it passes on is laid out
// by the toolkit, as the view lays it out, in under a second of processor time
// in the Release build; a longer layout stops the run as a finding. Processor
// time, not the clock, so that a busy machine makes no finding. The sanitizers
// of this build make the toolkit's layout about five times slower (a document
// laid out in 0.2 s in the Release build takes 1.1 s here), so the limit here
// is five seconds.
#include "scripthost/controls/bounded_html.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextDocument>
#include <QTextOption>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

namespace {

double processorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

constexpr double SanitizerSlowdown = 5;

double layOut(const std::string& html)
{
    const double start = processorSeconds();
    QTextDocument document;
    // The view wraps at words, and anywhere in a word too long for a line.
    QTextOption wrap = document.defaultTextOption();
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(wrap);
    document.setTextWidth(580);
    document.setHtml(QString::fromStdString(html));
    document.documentLayout()->documentSize();
    return processorSeconds() - start;
}

void startToolkit()
{
    static int argc = 1;
    static char name[] = "fuzz_scripthost_html_bound";
    static char* argv[] = {name, nullptr};
    static bool started = false;
    if (started)
        return;
    started = true;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    layOut("<p>fonts <b>loaded</b> once</p>");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    startToolkit();
    const qv::BoundedHtml bounded = qv::BoundHtml(std::string_view(reinterpret_cast<const char*>(data), size));
    const double seconds = layOut(bounded.html) / SanitizerSlowdown;
    if (seconds > 1) {
        std::fprintf(stderr, "the bounded document took about %.1f s to lay out in the Release build\n", seconds);
        std::abort();
    }
    return 0;
}
