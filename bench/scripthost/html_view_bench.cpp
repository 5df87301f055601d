// Showing one HTML document from a script in a shown viewer, held to its
// bounds and laid out: the worst documents (tables nested 30 deep, a long
// flat text, a table of many cells) and an ordinary page. Each holds the main
// thread while it runs. Aim: well under a second for every one.
#include "scripthost/controls/bounded_html.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextBrowser>

#include <benchmark/benchmark.h>

namespace {

QString documentOf(int kind)
{
    switch (kind) {
    case 0:
        return QStringLiteral("<table border=1><tr><td>").repeated(30) + "deepest"
               + QStringLiteral("</td></tr></table>").repeated(30);
    case 1:
        return QStringLiteral("hello world hello world hello world ").repeated(30000);
    case 2:
        return "<table>" + ("<tr>" + QStringLiteral("<td colspan=1000000>x").repeated(100) + "</tr>").repeated(100)
               + "</table>";
    default:
        return "<h1>Rules</h1>"
               + QStringLiteral("<p>Each player gets a card; the <b>highest</b> wins.</p>").repeated(50);
    }
}

void BM_HtmlViewShowsDocument(benchmark::State& state)
{
    const std::string html = documentOf(int(state.range(0))).toStdString();
    QTextBrowser view;
    view.resize(600, 400);
    view.show();
    for (auto _ : state) {
        view.setHtml(QString::fromStdString(qv::BoundHtml(html).html));
        benchmark::DoNotOptimize(view.document()->documentLayout()->documentSize());
        QApplication::processEvents();
    }
    state.counters["bytes"] = double(html.size());
}
BENCHMARK(BM_HtmlViewShowsDocument)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
