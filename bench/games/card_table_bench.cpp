// Laying out and painting a card table: four hands of 13 cards and a deck of
// two, 54 cards in all, each with its item. One iteration is a full repaint:
// every group and card marked, the layout run, every item painted and the
// board drawn. Aim: well under one frame (20 ms).
#include "fakes/script_objects.h"

#include "core/config_manager.h"
#include "games/board/board_environment.h"
#include "games/cards/card_environment.h"
#include "games/cards/card_images.h"
#include "games/cards/card_table.h"
#include "scripthost/drawing/image_manager.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace qv;

// QuietBoard and QuietCards make the table's environments silent, echo keys and numbers as text,
// and return fallbacks, so only layout and painting are timed. The benchmark builds a TCardTable
// in the fake host's window and fills a deck and four hands through config parameters. It then
// steps the host clock until the fly-in animation ends and times repeated full repaints; main runs
// Qt offscreen.
struct QuietBoard : BoardEnvironment {
    std::string langText(std::string_view key) override { return std::string(key); }
    void speak(const std::string&, bool, int) override { }
    void playSound(std::string_view) override { }
    void beep() override { }
    // Runs the click inside the call, so a click takes effect without an event-loop pass.
    void postClick(std::function<void()> click) override { click(); }
    bool initBool(std::string_view, bool fallback) override { return fallback; }
    int initInt(std::string_view, int fallback) override { return fallback; }
    void setInitBool(std::string_view, bool) override { }
    TConfigSection* configSection(const std::string&) override { return nullptr; }
};

struct QuietCards : CardEnvironment {
    explicit QuietCards(TickSource& ticks)
        : cache(ticks)
    { }
    TImageManager cache;
    TGame* game() override { return nullptr; }
    bool isTableGame() const override { return false; }
    bool gameStarted() const override { return true; }
    std::string langNumber(std::string_view, std::int64_t n) override { return std::to_string(n); }
    TImageManager* images() override { return &cache; }
    void playAppSound(std::string_view) override { }
    void playMainSound(std::string_view) override { }
};

void BM_CardTableFullRepaint(benchmark::State& state)
{
    cards::AddCardImageResources();
    TConfigManager lists("bench"); // outlives the table, which holds its parameters
    test::FakeHost host;
    host.window.resize(1280, 800);
    host.window.show();
    auto cardsEnv = std::make_shared<QuietCards>(host.clock);
    auto* table =
        host.make<TCardTable>(&host.window, "", ControlLayout{}, &host, std::make_shared<QuietBoard>(), cardsEnv);
    table->Init();
    table->native()->resize(1280, 800);
    QApplication::processEvents();
    TConfigSection& section = lists.Sections("c__");
    std::vector<TCustomCards*> groups = {table->addDeckEx("deck", "back1", "cards\\", {})};
    groups.front()->deck = "default";
    for (const char* hand : {"north", "east", "south", "west"})
        groups.push_back(table->addGroup(hand));
    int id = 0;
    // Group 0 is the deck with 2 cards and the four hands get 13 each, so id runs from 0 to 53
    // across all of them.
    for (std::size_t g = 0; g < groups.size(); ++g) {
        std::string text;
        for (int k = 0; k < (g == 0 ? 2 : 13); ++k, ++id) {
            // For id 14, value is 14 % 13 + 1 = 2 and suit is 14 / 13 % 4 + 1 = 2, so values stay
            // in 1..13 and suits in 1..4.
            const auto value = static_cast<std::uint8_t>(id % 13 + 1);
            const auto suit = static_cast<std::uint8_t>(id / 13 % 4 + 1);
            text += (text.empty() ? "" : "|")
                    + std::to_string(cards::EncodeCardCode(static_cast<std::uint16_t>(id), value, suit, 0));
        }
        // Each group gets its own string parameter, data0 to data4, which holds its codes joined
        // by |.
        TConfigParam& param = section.RegisterRemoteParam("data" + std::to_string(g), cpStr, std::string());
        groups[g]->SetConfigCardsStr(&param);
        param.SetValue(TConfigValue(text));
    }
    // Let the cards fly in once.
    table->Refresh();
    // At most 400 frames of TSurface::FrameMs are stepped, and the loop ends as soon as no
    // animation runs.
    for (int i = 0; i < 400 && table->animating(); ++i)
        host.clock.advance(TSurface::FrameMs);
    for (auto _ : state) {
        for (TCustomCards* group : groups)
            group->Repaint();
        table->RepaintWhenRefresh();
        table->Refresh();
        benchmark::DoNotOptimize(table->backBuffer().constBits());
    }
    state.counters["cards"] = table->cardCount();
}
BENCHMARK(BM_CardTableFullRepaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // This must be set before QApplication is constructed, because Qt picks its platform plugin
    // there; offscreen paints without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // QApplication has already removed the Qt options it recognises from argv, so only the rest
    // reach the benchmark parser.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
