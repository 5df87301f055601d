#include "core/glob.h"
#include "core/resources.h"
#include "fakes/interface_world.h"
#include "scripthost/interfaces/interface_cache.h"
#include "scripthost/interfaces/script_error.h"
#include "support/qt_scratch_dir.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <future>

namespace qv {
namespace {

namespace fs = std::filesystem;
using S = InterfaceState;

// A main interface and the request thread, wired to fakes; the data folders
// live in a temporary folder.
struct InterfTest : test::PumpedWorld {
    test::FakeProgram& program(const TCustomInterf& i) { return static_cast<test::FakeProgram&>(i.program()); }
};

TEST_F(InterfTest, FirstInterfaceIsZeroAndUnsafeNamesAreRefused)
{
    EXPECT_EQ(main->UniqueName(), "mwnd_qv_0");
    EXPECT_THROW(TCustomInterf(context, "dlgs_../x", nullptr, nullptr), std::invalid_argument);
}

TEST_F(InterfTest, BuiltInRunsFromItsCompiledForm)
{
    AddResource("QVS", "init", "QVS:program init;");
    main->Start("init", {});
    EXPECT_EQ(main->state(), S::StartRequested);
    ASSERT_TRUE(pumpUntil(*main, S::Executed));
    EXPECT_EQ(program(*main).runs, 1);
    EXPECT_EQ(program(*main).loaded, "program init;\r\n");
    EXPECT_FALSE(main->isOnline());
    EXPECT_TRUE(main->texts().empty());
    EXPECT_FALSE(fs::exists(Dirs.Developer)); // nothing compiled from source
    ASSERT_TRUE(pumpUntil(*main, S::Running));
    request->ProcessQueues(); // shown and initialised, then off the queue
    EXPECT_TRUE(main->initialized());
    EXPECT_TRUE(request->interfaceQueue().empty());
}

TEST_F(InterfTest, UnknownBuiltInAndBadStartNamesRaise)
{
    for (const char* name : {"nosuch", "a/b/c", "dlgs/", "/x", "dlgs/..", "dlgs/a b"}) {
        main->Start(name, {});
        EXPECT_THROW(main->DoStart(name), std::runtime_error) << name;
    }
    EXPECT_TRUE(host.factory.created.empty());
}

TEST_F(InterfTest, UnknownBuiltInStartDoesNotHoldUpThePump)
{
    auto& dlg = list.add("dlgs_chat", std::make_unique<TCustomInterf>(context, "dlgs_chat", &window, &panel));
    main->Start("nosuch", {}); // a script's start name that names nothing
    for (InterfEvent step : {InterfEvent::CompileAsked, InterfEvent::CompilerStarted, InterfEvent::Compiled})
        dlg.move(step); // built and run, waiting for its step to running
    request->AddInterface(&dlg);
    request->ProcessQueues(); // the failed start, logged
    EXPECT_EQ(main->state(), S::WaitingForServer);
    request->ProcessQueues(); // the main interface waits, off the queue
    request->ProcessQueues(); // so the dialog gets its step
    EXPECT_EQ(dlg.state(), S::Running);
}

TEST_F(InterfTest, NamedStartsCreateDialogsOnlyForSignedInUsers)
{
    host.session.user = 0;
    main->Start("dlgs/Chat", {});
    main->ReloadByStartName();
    EXPECT_EQ(main->state(), S::WaitingForServer);
    EXPECT_TRUE(host.factory.created.empty());

    host.session.user = 5;
    main->Start("DLGS/Chat", {"1"});
    main->ReloadByStartName();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.keyAt(1), "dlgs_chat");
    EXPECT_EQ(list.at(1)->startName(), "DLGS/Chat");
    EXPECT_TRUE(main->startParams().empty());

    host.session.invisible = true;
    main->Start("tgam/chess", {"new"});
    main->ReloadByStartName();
    EXPECT_EQ(list.size(), 2u);
    ASSERT_EQ(host.windows.messages.size(), 1u);
    EXPECT_EQ(host.windows.messages[0].text, "<_app_error_cap_invisible>");
}

const char* const PackageWithUnit = "hello\r\n[INTERF_BEGIN]\r\nmain.pas=2\r\nuses util.js\r\nbegin end.\r\n"
                                    "util.js=1\r\nfunction f() {}\r\nlng=1\r\nTitle = Chat // c\r\n[INTERF_END]";

TEST_F(InterfTest, PackageWithMainPasAndAJScriptUnit)
{
    std::string text = PackageWithUnit;
    main->ParsePackage(text);
    EXPECT_EQ(text, "hello");
    EXPECT_EQ(main->state(), S::ContentReady);
    ASSERT_TRUE(pumpUntil(*main, S::Executed));
    auto& p = program(*main);
    EXPECT_EQ(p.syntax, "PascalScript");
    EXPECT_EQ(p.unitTexts, std::vector<std::string>{"#language JScript\rfunction f() {}\r\n"});
    EXPECT_EQ(p.constants, std::vector<std::string>{"title=Chat"});
    ASSERT_NE(main->InterfaceString("TITLE"), nullptr);
    EXPECT_EQ(*main->InterfaceString("TITLE"), "Chat");
    EXPECT_EQ(p.runs, 1);
    const fs::path compiled = fs::path(Dirs.Developer) / "mwnd" / "qv" / "interface";
    EXPECT_TRUE(fs::exists(compiled / "main.qvs"));
    EXPECT_TRUE(fs::exists(compiled / "util.qvs"));
}

// The compiled copies go where the interface was when compiling started, even
// when it goes offline meanwhile: the compiler thread must not follow Online.
// The compile works on its own copies: what the main thread changes while it
// runs (the folder through going offline, the package's texts) never reaches it.
TEST_F(InterfTest, CompileKeepsWhatItWasGivenWhenItStarted)
{
    std::promise<void> entered, resume;
    std::future<void> started = entered.get_future();
    std::shared_future<void> resumed = resume.get_future().share();
    program(*main).onCompile = [&entered, resumed] {
        entered.set_value();
        resumed.wait_for(std::chrono::seconds(10));
    };
    std::string text = PackageWithUnit;
    main->ParsePackage(text);
    const auto isStarted = [&] { return started.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    for (int n = 0; n < 50 && !isStarted(); ++n)
        request->ProcessQueues();
    ASSERT_TRUE(test::waitUntil(isStarted));
    main->GoOffline();
    main->texts().Clear();
    resume.set_value();
    ASSERT_TRUE(test::waitUntil([&] { return !main->IsCompiling(); }));
    EXPECT_EQ(program(*main).unitTexts.size(), 1u);
    EXPECT_FALSE(program(*main).unitTexts.at(0).empty()) << "the unit comes from the compile's own copy";
    const fs::path compiled = fs::path(Dirs.Developer) / "mwnd" / "qv" / "interface";
    EXPECT_TRUE(fs::exists(compiled / "main.qvs"));
    EXPECT_TRUE(fs::exists(compiled / "util.qvs"));
    EXPECT_FALSE(fs::exists(fs::path(Dirs.Developer) / "main.qvs"));
}

TEST_F(InterfTest, ForeignCompiledMainFallsBackToSource)
{
    std::string text = "[INTERF_BEGIN]\r\nmain.qvs=1\r\n<other engine/>\r\nmain.js=1\r\nvar a;\r\n[INTERF_END]";
    main->ParsePackage(text);
    ASSERT_TRUE(pumpUntil(*main, S::Executed));
    EXPECT_EQ(program(*main).runs, 1);
    EXPECT_EQ(program(*main).syntax, "JScript");
    EXPECT_TRUE(host.windows.messages.empty());
}

TEST_F(InterfTest, CompileErrorsAndCompilerCrashesHandBackFailure)
{
    for (const char* source : {"syntax error", "throw"}) {
        host.windows.messages.clear();
        std::string text = std::string("[INTERF_BEGIN]\r\nmain.pas=1\r\n") + source + "\r\n[INTERF_END]";
        main->ParsePackage(text);
        ASSERT_TRUE(pumpUntil(*main, S::Executed)) << source;
        ASSERT_EQ(host.windows.messages.size(), 1u);
        EXPECT_TRUE(host.windows.messages[0].text.starts_with("InterfaceRun: Main Unit\r"))
            << host.windows.messages[0].text;
        EXPECT_EQ(program(*main).runs, 0);
    }
    EXPECT_EQ(host.windows.messages[0].text, "InterfaceRun: Main Unit\rengine crashed\r3:5");
}

TEST_F(InterfTest, FaultWhileRunningTheBuiltProgramIsContained)
{
    std::string text = "[INTERF_BEGIN]\r\nmain.pas=1\r\ncrash\r\n[INTERF_END]";
    main->ParsePackage(text);
    // Thrown in the compiler's hand-back on the main thread: caught there, and
    // the interface does not stay in Compiling, which the pump passes over.
    ASSERT_TRUE(pumpUntil(*main, S::Executed));
    EXPECT_EQ(program(*main).runs, 1);
    ASSERT_EQ(host.windows.messages.size(), 1u);
    EXPECT_EQ(host.windows.messages[0].text, "InterfaceRun: Main Unit\rengine fault\r3:5");

    // The same fault on a restart: reported, and the restart is done with.
    host.windows.messages.clear();
    main->move(InterfEvent::Restart);
    request->AddInterface(main);
    request->ProcessQueues();
    EXPECT_EQ(main->state(), S::Executed);
    EXPECT_EQ(program(*main).runs, 2);
    EXPECT_EQ(host.windows.messages.size(), 1u);
}

TEST_F(InterfTest, RunErrorInMainInterfaceKeepsItAndFailsOnClose)
{
    std::string text = "[INTERF_BEGIN]\r\nmain.pas=1\r\nraise\r\n[INTERF_END]";
    main->ParsePackage(text);
    ASSERT_TRUE(pumpUntil(*main, S::Executed));
    ASSERT_EQ(host.windows.messages.size(), 1u);
    EXPECT_EQ(host.windows.messages[0].text, "InterfaceRun: Main Unit\rDivision by zero\r3:5");
    EXPECT_EQ(host.windows.messages[0].buttons, std::vector<std::string>{"<_app_close>"});
    EXPECT_FALSE(main->isClosing());
    EXPECT_TRUE(request->interfaceQueue().empty());
    host.windows.messages[0].result(0);
    EXPECT_EQ(main->state(), S::Failed);
    request->ProcessQueues();
    EXPECT_EQ(fixture.xmpp.disconnects, std::vector<bool>{false});
    EXPECT_EQ(list.size(), 1u); // never freed
}

TEST_F(InterfTest, RunErrorInDialogClosesItAndDropsItsCache)
{
    auto& dlg = list.add("dlgs_chat", std::make_unique<TCustomInterf>(context, "dlgs_chat", &window, &panel));
    dlg.setCacheAllowed(true);
    const fs::path cache = fs::path(Dirs.Cache) / "anna" / "dlgs_chat.interface";
    ASSERT_TRUE(WriteCacheFile(cache, "x", test::fakePack));
    std::string text = "[INTERF_BEGIN]\r\nmain.pas=1\r\nraise\r\n[INTERF_END]";
    dlg.ParsePackage(text);
    ASSERT_TRUE(pumpUntil(dlg, S::Closing));
    EXPECT_FALSE(fs::exists(cache));
    request->ProcessQueues();
    EXPECT_EQ(list.size(), 1u); // freed by the pump
    // Its error box outlives it, held by the main interface: the user learns why it closed.
    ASSERT_EQ(host.windows.messages.size(), 1u);
    EXPECT_EQ(host.windows.messages[0].text, "InterfaceRun: Main Unit\rDivision by zero\r3:5");
    EXPECT_EQ(host.windows.messages[0].owner, main);
    EXPECT_EQ(host.windows.messages[0].type, TMessageType::mtError);
}

// The box keeps the report's form; what is said puts the message first, in a
// sentence of the language file, and the place after it.
TEST_F(InterfTest, AScriptErrorIsSaidWithItsMessageFirst)
{
    host.speech.texts["_app_error_script"] = "Error: %s. Where: %s.";
    std::string text = "[INTERF_BEGIN]\r\nmain.pas=1\r\nraise\r\n[INTERF_END]";
    main->ParsePackage(text);
    ASSERT_TRUE(pumpUntil(*main, S::Executed));
    ASSERT_EQ(host.windows.messages.size(), 1u);
    const std::string report = "InterfaceRun: Main Unit\rDivision by zero\r3:5";
    EXPECT_EQ(host.windows.messages[0].text, report);
    EXPECT_EQ(host.windows.spokenForms[report], "Error: Division by zero. Where: InterfaceRun: Main Unit, 3:5.");
}

TEST(ScriptErrorSpoken, MessageFirstOnOneLineThenThePlace)
{
    struct Case {
        ScriptErrorParts error;
        const char* sentence;
        const char* spoken;
    };
    const Case cases[] = {
        {{"InterfaceRun", "", "Division by zero", "3:5"},
         "Error: %s. Where: %s.",
         "Error: Division by zero. Where: InterfaceRun: Main Unit, 3:5."},
        {{"", "util.pas", "first line\rsecond line.", ""},
         "Error: %s. Where: %s.",
         "Error: first line second line. Where: util.pas."},
        {{"TSelf.START", "", "", "1:1"},
         "Error: %s. Where: %s.",
         "Error: TSelf.START: Main Unit, 1:1. Where: TSelf.START: Main Unit, 1:1."},
        {{"InterfaceRun", "", "Out of budget", ""}, "Error", "Error Out of budget, InterfaceRun: Main Unit"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.spoken(c.sentence), c.spoken);
        // The report itself keeps its one form.
        EXPECT_TRUE(c.error.report().starts_with(c.error.place.empty() ? c.error.unit : c.error.place + ": "))
            << c.error.report();
    }
}

TEST_F(InterfTest, CacheWrittenAfterRunAndReused)
{
    auto& dlg = list.add("dlgs_chat", std::make_unique<TCustomInterf>(context, "dlgs_chat", &window, &panel));
    dlg.setCacheAllowed(true);
    EXPECT_EQ(dlg.LoadPackageCache(), "*");
    std::string text = PackageWithUnit;
    dlg.ParsePackage(text);
    ASSERT_TRUE(pumpUntil(dlg, S::Running));
    request->ProcessQueues();
    ASSERT_TRUE(dlg.initialized());
    const fs::path file = fs::path(Dirs.Cache) / "anna" / "dlgs_chat.interface";
    ASSERT_TRUE(fs::exists(file));

    auto& again = list.add("dlgs_chat", std::make_unique<TCustomInterf>(context, "dlgs_chat", &window, &panel));
    const std::string hash = again.LoadPackageCache();
    EXPECT_EQ(hash, PackageHash(ReadCacheFile(file, test::fakeUnpack)));
    EXPECT_EQ(again.packageLines().front(), "main.pas=2");
    EXPECT_EQ(main->LoadPackageCache(), "*"); // the main interface never reads one
}

TEST_F(InterfTest, BadBundleFailsThePackageCleanly)
{
    std::string text = "[INTERF_BEGIN]\r\nmain.pas=9\r\nbegin\r\n[INTERF_END]";
    main->ParsePackage(text);
    EXPECT_TRUE(main->texts().empty());
    EXPECT_NE(main->state(), S::ContentReady);
    ASSERT_EQ(host.windows.messages.size(), 1u);
    EXPECT_TRUE(host.windows.messages[0].text.starts_with("ParsePackage: Main Unit\r"));
}

TEST_F(InterfTest, StartWaitsForARunningCompile)
{
    std::string text = PackageWithUnit;
    main->ParsePackage(text);
    request->ProcessQueues(); // content ready: prepared, compile requested
    request->ProcessQueues(); // compiler started
    main->Start("init", {});  // must not empty the texts under the compiler
    EXPECT_FALSE(main->IsCompiling());
    EXPECT_EQ(main->state(), S::StartRequested);
    QCoreApplication::processEvents();
    EXPECT_EQ(main->state(), S::StartRequested); // the discarded result changes nothing
}

TEST_F(InterfTest, PackageArrivingDuringACompileWaitsForIt)
{
    // The sign-in package reaches the main interface while a built-in one compiles.
    AddResource("QVS", "init", "QVS:program init;");
    main->Start("init", {});
    request->ProcessQueues(); // prepared, compile requested
    request->ProcessQueues(); // compiler started
    ASSERT_TRUE(main->IsCompiling());
    std::string text = PackageWithUnit; // must not replace the texts under the compiler
    main->ParsePackage(text);
    EXPECT_FALSE(main->IsCompiling());
    EXPECT_EQ(main->state(), S::ContentReady);
    QCoreApplication::processEvents(); // the superseded result changes nothing
    EXPECT_EQ(main->state(), S::ContentReady);
    EXPECT_EQ(program(*main).runs, 0);
    ASSERT_TRUE(pumpUntil(*main, S::Executed));
    EXPECT_EQ(program(*main).runs, 1);
    EXPECT_EQ(program(*main).loaded, "uses util.js\r\nbegin end.\r\n");
}

TEST_F(InterfTest, DescriptorOnlyReplyNeverClosesTheMainInterface)
{
    for (InterfEvent step :
         {InterfEvent::CompileAsked, InterfEvent::CompilerStarted, InterfEvent::Compiled, InterfEvent::ExecutedStep})
        main->move(step);
    main->DoInitialized();
    std::string text = "[CONTS_BEGIN]\r\nu=http://h/c.zip\r\ns=1\r\nc=1\r\nm=x\r\n[CONTS_END]\r\nnews";
    main->ParsePackage(text);
    EXPECT_FALSE(main->isUpdating());
    main->DoInitialized();
    EXPECT_FALSE(main->isClosing());
    EXPECT_EQ(main->state(), S::Running);

    auto& dlg = list.add("dlgs_chat", std::make_unique<TCustomInterf>(context, "dlgs_chat", &window, &panel));
    text = "[CONTS_BEGIN]\r\nu=http://h/c.zip\r\ns=1\r\nc=1\r\nm=x\r\n[CONTS_END]";
    dlg.ParsePackage(text);
    EXPECT_TRUE(dlg.isUpdating()); // a dialog reopens for its new content
    EXPECT_EQ(dlg.state(), S::Running);
}

TEST_F(InterfTest, ShutdownWaitsForRunningCompilations)
{
    std::string text = PackageWithUnit;
    main->ParsePackage(text);
    request->ProcessQueues();
    request->ProcessQueues();
    EXPECT_EQ(main->state(), S::Compiling);
    list.clear(); // must wait for the compiler thread, and drop its result
    QCoreApplication::processEvents();
    EXPECT_EQ(list.size(), 0u);
}

} // namespace
} // namespace qv
