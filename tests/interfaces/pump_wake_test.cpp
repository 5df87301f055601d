// Interfaces under the real pacer: an interface that waits for its compile or
// its animations is passed over, and no timer looks at it again; the end of
// what it waits for wakes the pump, which then takes it on at once.
#include "fakes/interface_world.h"
#include "service/request/request_pacer.h"

#include <gtest/gtest.h>

#include <future>

namespace qv {
namespace {

using S = InterfaceState;

struct PumpWake : test::PumpedWorld {
    std::unique_ptr<RequestPacer> pacer;
    std::uint32_t lastPause = 0;
    // Compiles wait for this, so the pump surely finds them running.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();

    void SetUp() override
    {
        PumpedWorld::SetUp();
        pumpHost.messageWaits = false;
        pacer =
            std::make_unique<RequestPacer>([this] { return lastPause = request->pauseAfterStep(request->SyncStep()); });
        request->setOnWork([this] { pacer->wake(); });
        pacer->start();
    }
    void TearDown() override
    {
        releaseCompiles();
        request->setOnWork({});
        pacer.reset();
        PumpedWorld::TearDown();
    }
    void releaseCompiles()
    {
        if (released.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            release.set_value();
    }
    // Gives i a package whose compile waits for releaseCompiles(); true once
    // the compile runs and the pump has passed it over to rest.
    bool compileHeld(TCustomInterf& i)
    {
        auto& program = static_cast<test::FakeProgram&>(i.program());
        auto entered = std::make_shared<std::atomic<bool>>(false);
        program.onCompile = [entered, held = released] {
            entered->store(true);
            held.wait();
        };
        std::string text = "[INTERF_BEGIN]\r\nmain.pas=1\r\nbegin end.\r\n[INTERF_END]";
        i.ParsePackage(text);
        return test::waitUntil([&] { return entered->load() && request->atRest(); });
    }
};

// The loading main interface opens once its compile ends; another interface
// closed while its compile runs is freed once it ends. Neither is looked at
// while it waits.
TEST_F(PumpWake, TheEndOfACompileWakesThePump)
{
    ASSERT_TRUE(compileHeld(*main));
    EXPECT_EQ(lastPause, UntilWoken) << "no timer while the interface compiles";
    releaseCompiles();
    ASSERT_TRUE(test::waitUntil([&] { return main->initialized() && request->interfaceQueue().empty(); }));
    EXPECT_EQ(main->state(), S::Running);
    EXPECT_TRUE(test::waitUntil([&] { return request->atRest(); }));

    release = {};
    released = release.get_future().share();
    auto& dialog = list.add("dlgs_chat", std::make_unique<TCustomInterf>(context, "dlgs_chat", &window, &panel));
    ASSERT_TRUE(compileHeld(dialog));
    dialog.CloseInterface();
    ASSERT_TRUE(test::waitUntil([&] { return request->atRest(); })) << "closing, but its compile still runs";
    EXPECT_EQ(list.size(), 2u);
    releaseCompiles();
    EXPECT_TRUE(test::waitUntil([&] { return list.size() == 1 && request->atRest(); }));
}

// A game that is over waits in the queue until its animations end.
TEST_F(PumpWake, TheEndOfTheAnimationsWakesAGameThatIsOver)
{
    struct Game : TCustomInterf {
        using TCustomInterf::TCustomInterf;
        bool idled = false;
        void WhenIdle() override
        {
            idled = true;
            move(InterfEvent::Idle);
            requests()->RemoveInterface(this);
        }
    };
    auto& game =
        static_cast<Game&>(list.add("tgam_cards", std::make_unique<Game>(context, "tgam_cards", &window, &panel)));
    ASSERT_TRUE(game.move(InterfEvent::PackageUpdating));
    ASSERT_TRUE(game.move(InterfEvent::GameOver));
    game.SetBusy(true);
    request->AddInterface(&game);
    ASSERT_TRUE(test::waitUntil([&] { return request->atRest(); }));
    EXPECT_EQ(lastPause, UntilWoken);
    EXPECT_FALSE(game.idled);
    game.SetBusy(false);
    EXPECT_TRUE(test::waitUntil([&] { return game.idled && request->atRest(); }));
}

} // namespace
} // namespace qv
