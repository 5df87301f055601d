// A step that takes long (a host call, an operation on a long text or list)
// stops the run at the next step once the processor-time deadline has passed,
// and the memory budget counts the text held, not the room kept for appends.
// Time is a clock the test moves: Slow() jumps it past the deadline, as a
// long operation would, and returns once the budget's watch has read it.

#include "engine/exec/budget_watch.h"
#include "engine/exec/run_budget.h"
#include "test_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <thread>

namespace qv::engine::test {
namespace {

class SlowSteps : public ::testing::Test {
protected:
    void SetUp() override
    {
        script.limits().watch = &watch;
        print.install(script);
        script.setProgramName("chess");
        // Takes by: seconds of processor time as far as the budget can tell.
        script.addFunction("procedure Slow(const by: Integer);", [this](HostCall& c) {
            if (++slowCalls > 3) { // the run went on: fail at once rather than spin until the step limit
                ScriptError e("Slow was called again after the deadline");
                e.budget = true;
                throw e;
            }
            ahead += c.args[0].toInt() * std::int64_t{1'000'000'000};
            // The watch reads the clock twice after the jump: it has ended the countdown by its second read.
            const std::uint64_t seen = watched.load();
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (watched.load() < seen + 2 && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return Variant();
        });
    }

    std::atomic<std::int64_t> ahead{0};    // nanoseconds the clock is ahead of the thread's processor time
    std::atomic<std::uint64_t> watched{0}; // reads of the clock from threads other than the script's
    const std::thread::id scriptThread = std::this_thread::get_id();
    BudgetWatch watch{[this](clockid_t clock) {
        if (std::this_thread::get_id() != scriptThread)
            watched.fetch_add(1);
        return BudgetWatch::threadCpuTime(clock) + ahead.load();
    }}; // outlives the script's runs
    TfsScript script;
    PrintHost print;
    int slowCalls = 0;
};

TEST_F(SlowSteps, TheNextStepAfterASlowOneStopsTheRun)
{
    const std::string overTime =
        "Interface \"chess\": the script ran too long (more than 2000 ms of processor time) and was stopped";
    const char* loops[] = {
        "while True do Slow(3);",
        "var n: Integer; begin while True do begin Slow(3); n := n + 1; end; end",
        "while True do try raise Exception.Create('again'); except Slow(3); end;",
        "while True do try StrToInt('x'); except on E: EConvertError do Slow(3); end;",
        "repeat try Slow(3); except Print('caught'); end; until False;",
        "var i: Integer; begin for i := 1 to 100 do Slow(1); end",
    };
    for (const char* body : loops) {
        slowCalls = 0;
        ahead = 0;
        print.lines.clear();
        const std::string source =
            std::string(body).starts_with("var") ? std::string(body) + "." : std::string("begin ") + body + " end.";
        const std::string error = runSource(script, source);
        EXPECT_TRUE(error.starts_with(overTime)) << body << ": " << error;
        // Slow(1) passes the 2 s deadline on its second call.
        EXPECT_EQ(slowCalls, std::string(body).find("Slow(1)") != std::string::npos ? 2 : 1) << body;
        EXPECT_TRUE(print.lines.empty()) << body;
    }
    // A later event has a budget of its own.
    ahead = 0;
    print.lines.clear();
    EXPECT_EQ(runSource(script, "procedure Later; begin Print('later'); end; begin end."), "");
    EXPECT_TRUE(script.callProcedure("Later", {}));
    EXPECT_EQ(print.lines, std::vector<std::string>{"later"});
}

// Once a budget is spent, finally blocks run on the grace budget: a slow step
// there ends it as well, and the budget's first error goes on.
TEST_F(SlowSteps, ASlowStepInAFinallyBlockEndsTheGrace)
{
    script.limits().maxSteps = 1000;
    const std::string overSteps = "Interface \"chess\": the script ran too long (more than 1000 steps) and was stopped";
    const char* bodies[] = {
        "try while True do ; finally while True do Slow(1); end;",
        "try while True do ; finally try while True do Slow(1); finally Print('inner'); end; end;",
    };
    for (const char* body : bodies) {
        slowCalls = 0;
        ahead = 0;
        print.lines.clear();
        const std::string error = runSource(script, std::string("begin ") + body + " end.");
        EXPECT_TRUE(error.starts_with(overSteps)) << body << ": " << error;
        EXPECT_EQ(slowCalls, 1) << body;
    }
}

// A native operation that works long (a sort of many lines, lines added one by
// one to a sorted list) stops at the deadline midway rather than at the next
// step after it: a stopped sort leaves the lines as they were, a stopped Text
// keeps the lines added so far.
TEST_F(SlowSteps, ALongNativeOperationStopsAtTheDeadline)
{
    // Late(by, v) gives v once the clock has passed the deadline: the operation
    // that takes it starts after the deadline, with no step in between.
    script.addFunction("function Late(const by: Integer; v: Variant): Variant;", [this](HostCall& c) {
        ahead += c.args[0].toInt() * std::int64_t{1'000'000'000};
        const std::uint64_t seen = watched.load();
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (watched.load() < seen + 2 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return c.args[1];
    });
    const std::string overTime =
        "Interface \"chess\": the script ran too long (more than 2000 ms of processor time) and was stopped";
    const std::string lines = R"(
var l, src: TStringList; i: Integer;
procedure Show; begin Print(Copy(l[0], 100, 6) + ' ' + IntToStr(l.Count)); end;
begin
  l := TStringList.Create;
  src := TStringList.Create;
  for i := 20000 downto 1 do src.Add(StringOfChar('x', 99) + IntToStr(100000 + i));
)";
    const struct {
        const char* operation;
        const char* shown;
    } cases[] = {
        {"l.Assign(src); l.Sorted := Late(3, True);", "120000 20000"},
        {"l.Sorted := True; l.Text := Late(3, src.Text);", ""},
    };
    for (const auto& c : cases) {
        ahead = 0;
        print.lines.clear();
        const std::string error = runSource(script, lines + c.operation + " end.");
        EXPECT_TRUE(error.starts_with(overTime)) << c.operation << ": " << error;
        ahead = 0;
        ASSERT_TRUE(script.callProcedure("Show", {})) << script.errorMessage();
        ASSERT_EQ(print.lines.size(), 1u);
        if (*c.shown)
            EXPECT_EQ(print.lines[0], c.shown) << c.operation;
        else // fewer lines than the text holds
            EXPECT_LT(std::stoi(print.lines[0].substr(print.lines[0].find(' ') + 1)), 20000) << print.lines[0];
    }
}

// The watch's thread starts with the first run that has a deadline and ends
// with the watch: a program that runs no script has no thread for it.
TEST(BudgetWatchThread, StartsWithTheFirstWatchedRunAndEndsWithTheWatch)
{
    const auto threads = [] {
        const std::filesystem::directory_iterator tasks("/proc/self/task");
        return std::distance(begin(tasks), end(tasks));
    };
    const auto before = threads();
    {
        BudgetWatch watch;
        TfsScript script;
        script.limits().watch = &watch;
        script.limits().maxCpuMilliseconds = 0;
        EXPECT_EQ(runSource(script, "var i: Integer; begin for i := 1 to 10 do ; end."), "");
        EXPECT_EQ(threads(), before);
        script.limits().maxCpuMilliseconds = 2000;
        EXPECT_EQ(runSource(script, "var i: Integer; begin for i := 1 to 10 do ; end."), "");
        EXPECT_EQ(threads(), before + 1);
    }
    // Joined; the kernel lists an ended thread a moment longer.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (threads() != before && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(threads(), before);
}

TEST(TextBudget, CountsTheTextHeldNotTheRoomForAppends)
{
    TfsScript script;
    script.limits().maxObjectBytes = 1 << 20;
    // Four texts of 2^17 + 1 characters, each grown past a doubling of its
    // room: about half the budget in text, all of it and more in room.
    EXPECT_EQ(runSource(script, "var a, b, c, d: string; i: Integer; begin a := 'a'; "
                                "for i := 1 to 17 do a := a + a; b := a; c := a; d := a; "
                                "a := a + 'w'; b := b + 'x'; c := c + 'y'; d := d + 'z'; end."),
              "");
    // More text than the budget is still refused.
    const std::string error = runSource(script, "var a, b, c, d: string; i: Integer; begin a := 'a'; "
                                                "for i := 1 to 18 do a := a + a; b := a; c := a; d := a; "
                                                "a := a + 'w'; b := b + 'x'; c := c + 'y'; d := d + 'z'; end.");
    EXPECT_TRUE(error.starts_with("The script's strings and arrays would hold more than 1 MB")) << error;
}

} // namespace
} // namespace qv::engine::test
