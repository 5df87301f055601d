// Showing one HTML document from a script in a shown viewer, held to its
// bounds and laid out: the documents that held the toolkit's layout for tens of
// seconds before the bound held sizes, table grids and list items, the bound's
// own worst case, the tallest document the bound lets through, and an ordinary
// page. Each holds the main thread while it runs. Aim: well under a second for
// every one.
//   bench_scripthost --benchmark_filter=Html
#include "scripthost/controls/bounded_html.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextBrowser>

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::string repeated(std::string_view text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

std::string paragraphs(std::string_view style, int count)
{
    return repeated("<p style=\"" + std::string(style) + "\">x</p>", count);
}

std::vector<std::pair<std::string, std::string>> documents()
{
    return {
        {"ordinary", "<h1>Rules</h1>" + repeated("<p>Each player gets a card; the <b>highest</b> wins.</p>", 50)},
        {"tables_30_deep", repeated("<table border=1><tr><td>", 30) + "deepest" + repeated("</td></tr></table>", 30)},
        {"long_text", repeated("hello world hello world hello world ", 30000)},
        {"many_cells",
         "<table>" + repeated("<tr>" + repeated("<td colspan=1000000>x", 100) + "</tr>", 100) + "</table>"},
        {"margin_top_48", paragraphs("margin-top:200000px", 48)},
        {"styles_9k", paragraphs("margin-left:200000px", 48) + paragraphs("text-indent:200000px", 48)
                          + paragraphs("line-height:200000px", 48) + paragraphs("border:200000px solid", 48)
                          + paragraphs("padding:200000px", 48)},
        {"wide_row_0.9k", "<table><tr>" + repeated("<td colspan=100></td>", 20) + "</tr>"
                              + repeated("<tr><td>y</td></tr>", 24) + "</table>"},
        {"wide_row_2.6k", "<table><tr>" + repeated("<td colspan=100></td>", 20) + "</tr>"
                              + repeated("<tr><td>y</td></tr>", 110) + "</table>"},
        {"row_spans_62k", "<table>" + repeated("<tr><td rowspan=100>x</td></tr>", 2000) + "</table>"},
        {"list_20000", "<ul>" + repeated("<li>x", 20000) + "</ul>"},
        {"paragraphs_in_tables", repeated("<table border=1><tr><td>", 4) + repeated("<p>x", 32000)},
        {"long_word", "<p style=\"letter-spacing:100px\">" + std::string(130000, 'x')},
        {"bound_worst", repeated("<b>", 20000) + repeated("<td><dd>", 8000) + "x"},
        // What the ceilings let through at most: a line for each byte at the
        // largest font and line height.
        {"tallest_lines", "<pre style=\"font-size:32px; line-height:150%\">" + repeated("\n", 131000) + "</pre>"},
    };
}

void boundOnly(benchmark::State& state, const std::string& html)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::BoundHtml(html));
    state.counters["bytes"] = double(html.size());
}

// As the view shows a document: bound, set, laid out to its full size, painted
// (the view keeps its scroll bar, as here).
void viewShows(benchmark::State& state, const std::string& html)
{
    QTextBrowser view;
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view.resize(600, 400);
    view.show();
    double height = 0;
    for (auto _ : state) {
        view.setHtml(QString::fromStdString(qv::BoundHtml(html).html));
        height = view.document()->documentLayout()->documentSize().height();
        view.repaint();
        QApplication::processEvents();
    }
    state.counters["bytes"] = double(html.size());
    state.counters["height_px"] = height;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const auto& [name, html] : documents()) {
        benchmark::RegisterBenchmark(("BM_HtmlBound/" + name).c_str(), boundOnly, html)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_HtmlViewShowsDocument/" + name).c_str(), viewShows, html)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
