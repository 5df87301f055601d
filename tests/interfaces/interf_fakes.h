// Fakes for an interface's seams: an engine program whose "compiled form" is
// its source behind a tag, and an application host that records what it is
// asked to do.
#pragma once

#include "core/glob.h"
#include "fakes.h"
#include "scripthost/interfaces/custom_interf.h"
#include "scripthost/api/engine_program.h"
#include "scripthost/interfaces/interface_list.h"
#include "service/request/request_text.h"
#include "service_fakes.h"

#include "support/wait.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

namespace qv::test {

// Source lines "uses NAME" ask for units; a line "raise" fails the main block;
// a line "syntax error" fails compiling; "throw" throws on the compiler thread;
// "crash" throws out of the main block's run (an engine fault, not a script error).
struct FakeProgram : IScriptProgram {
    // source as set; syntax from setSyntaxType; error from the last failure; loaded as taken by
    // loadCompiled or build.
    std::string source, syntax, error, loaded;
    // unitTexts gathers the texts that getUnit returned while compiling; constants holds
    // "name=value" entries.
    std::vector<std::string> unitTexts, constants;
    UnitHandler getUnit, getILUnit;
    // Counts every runMain call, including those that fail or throw.
    int runs = 0;
    // Called on the compiler thread as compiling from source begins.
    std::function<void()> onCompile;

    // Clears only source, error and loaded. Syntax, constants, unitTexts and runs survive an
    // unload.
    void unload() override { source.clear(), error.clear(), loaded.clear(); }
    void addStandardLibrary() override {}
    void setSyntaxType(const std::string& d) override { syntax = d; }
    void setSource(const std::string& s) override { source = s; }
    void setUnitHandlers(UnitHandler u, UnitHandler il) override { getUnit = u, getILUnit = il; }
    void addStringConstant(const std::string& n, const std::string& v) override { constants.push_back(n + "=" + v); }
    // The checks run in this order: the hook, "throw", "syntax error", then the units. A source
    // containing both "throw" and "syntax error" therefore throws. The compiled form is the source
    // behind "QVS:", so "uses util" gives "QVS:uses util".
    bool compileToCompiled(std::string& compiled) override
    {
        if (onCompile)
            onCompile();
        if (source.find("throw") != std::string::npos)
            throw std::runtime_error("engine crashed");
        if (source.find("syntax error") != std::string::npos) {
            error = "Identifier expected";
            return false;
        }
        for (const auto& line : splitLines(source)) {
            // A unit is fetched, by the text after "uses ", only when a unit handler was
            // installed.
            if (line.starts_with("uses ") && getUnit) {
                std::string text;
                getUnit(line.substr(5), text);
                unitTexts.push_back(text);
            }
        }
        compiled = "QVS:" + source;
        return true;
    }
    bool compileUnit(const std::string& text, std::string& compiled) override
    {
        compiled = "QVS:" + text;
        return true;
    }
    bool loadCompiled(const std::string& compiled) override
    {
        // Only text tagged "QVS:" loads; the tag is stripped, so loaded holds the original source.
        if (!compiled.starts_with("QVS:")) {
            error = "Unknown compiled form";
            return false;
        }
        loaded = compiled.substr(4);
        return true;
    }
    bool build() override
    {
        // build skips compiling and takes the source as loaded directly.
        loaded = source;
        return true;
    }
    bool runMain() override
    {
        ++runs;
        // "crash" is checked before "raise", so a source with both throws instead of failing.
        if (loaded.find("crash") != std::string::npos)
            throw std::runtime_error("engine fault");
        if (loaded.find("raise") != std::string::npos) {
            error = "Division by zero";
            return false;
        }
        return true;
    }
    std::string errorMessage() const override { return error; }
    std::string errorUnit() const override { return ""; }
    std::string errorPosition() const override { return "3:5"; }
    // Puts the tag back on the loaded text, giving the same form that compileToCompiled produced.
    std::string compiledText() const override { return "QVS:" + loaded; }
};

// Host that records its calls for the tests: messages, control states, created interfaces, spoken
// text, opened URLs, presence changes and disconnects.
struct FakeInterfaceHost : IInterfaceHost {
    TRequest* request = nullptr;
    std::uint32_t user = 5;
    bool invisible = false;
    bool updater = false;
    std::vector<MessageBoxRequest> messages;
    std::vector<std::string> controls;
    std::vector<FakeProgram*> programs;
    std::function<DownloadResult(const std::string&, const std::string&)> downloader;
    std::vector<std::pair<std::string, std::string>> created;
    InterfaceContext* context = nullptr;

    TRequest* requestManager() override { return request; }
    std::uint32_t userId() const override { return user; }
    bool userInvisible() const override { return invisible; }
    std::string accountName() const override { return "Anna"; }
    bool updaterExists() const override { return updater; }
    std::string lang(std::string_view key) override { return "<" + std::string(key) + ">"; }
    void setEnabledControls(bool q, bool h, bool c, bool e) override
    {
        // The four flags become a string of digits, so true, false, true, true is recorded as
        // "1011".
        controls.push_back(std::string() + char('0' + q) + char('0' + h) + char('0' + c) + char('0' + e));
    }
    void queueMessage(MessageBoxRequest box) override { messages.push_back(std::move(box)); }
    void dropMessagesOf(const TCustomInterf* owner) override
    {
        // Drops only the messages owned by the given interface and keeps the rest in order.
        std::erase_if(messages, [owner](const auto& m) { return m.owner == owner; });
    }
    void blockedMessageResult(int) override {}
    DownloadResult download(const std::string& url, const std::string& target) override
    {
        // With no downloader set, every download fails.
        return downloader ? downloader(url, target) : DownloadResult::Failed;
    }
    bool realEngine = false;

    std::unique_ptr<IScriptProgram> createProgram() override
    {
        // Real engine programs are not added to programs; only fake ones are kept there, as raw
        // pointers to programs the caller owns.
        if (realEngine)
            return std::make_unique<EngineProgram>();
        auto p = std::make_unique<FakeProgram>();
        programs.push_back(p.get());
        return p;
    }
    std::unique_ptr<TCustomInterf> createInterface(std::string_view kind, std::string_view name,
                                                   TCustomInterf&) override
    {
        created.emplace_back(kind, name);
        // The new interface is named kind_name, so kind "dlgs" with name "x" gives "dlgs_x". It
        // has no window, and it needs context to be set, which setUpWorld does.
        return std::make_unique<TCustomInterf>(*context, std::string(kind) + "_" + std::string(name), nullptr,
                                               nullptr);
    }
    PackFn packer() override { return fakePack; }
    UnpackFn unpacker() override { return fakeUnpack; }

    // The main window's side of the controls.
    FakeRegistry objects;
    SteppedTickSource clock;
    QWidget mainWindowWidget;
    std::vector<std::string> spoken, opened;
    int speechDelays = 0;
    bool online = true;
    TUserPresence presence = TUserPresence::psOnline;
    std::vector<TUserPresence> presences;
    int disconnects = 0;

    std::string langNumber(std::string_view key, std::int64_t n) override
    {
        // The number goes after a # on the looked-up text, so a key with 1 gives "<key>#1".
        return lang(key) + "#" + std::to_string(n);
    }
    ScriptObjectRegistry& registry() override { return objects; }
    TickSource& ticks() override { return clock; }
    void speak(std::string_view text) override { spoken.emplace_back(text); }
    void delayNextSpeech() override { ++speechDelays; }
    void openUrl(const QUrl& url) override { opened.push_back(url.toString().toStdString()); }
    QWidget* mainWindow() override { return &mainWindowWidget; }
    QWidget* menuBarWidget = nullptr;
    QWidget* mainMenuBar() override { return menuBarWidget; }
    QAction* findMainWindowAction(std::string_view) override { return nullptr; }
    bool connected() const override { return online; }
    TUserPresence ownPresence() const override { return presence; }
    // Every call is recorded, even one that repeats the current value.
    void setOwnPresence(TUserPresence p) override
    {
        presence = p;
        presences.push_back(p);
    }
    void disconnect() override { ++disconnects; }
};

// The pump's host on top of an interface list.
struct ListPumpHost : FakePumpHost {
    InterfaceList* list = nullptr;
    // The cast relies on every pumped interface coming from the list as a TCustomInterf.
    void freeInterface(IPumpInterface* i) override { list->free(static_cast<TCustomInterf*>(i)); }
};

// A main interface in a temporary data folder, with the fake host around it.
struct InterfaceWorld {
    QTemporaryDir dir;
    FakeInterfaceHost host;
    InterfaceList list;
    // Built from host and list, which are declared above it and so are already constructed.
    InterfaceContext context{&host, &list, 0};
    QWidget window, panel;
    TCustomInterf* main = nullptr;

    // Points the global folders into the temporary directory. Only Temp is created; Data and
    // Developer appear only if the code under test makes them.
    void setUpWorld(TRequest* request)
    {
        const std::string root = dir.path().toStdString();
        Dirs.Data = root + "/data";
        Dirs.Temp = root + "/temp";
        Dirs.Cache = root + "/data/cache";
        Dirs.Developer = root + "/data/developer";
        std::filesystem::create_directories(Dirs.Temp);
        host.request = request;
        host.context = &context;
        main = &list.add("mwnd_qv", std::make_unique<TCustomInterf>(context, "mwnd_qv", &window, &panel));
    }
    void tearDownWorld()
    {
        // The interfaces are freed before the global folders are reset.
        list.clear();
        Dirs = TDirs{};
    }
};

// The world with a request thread whose pump frees interfaces from the list.
struct PumpedWorld : ::testing::Test, InterfaceWorld {
    // Declared before request, so the pump host and the fixture are destroyed after the request
    // that uses them.
    ListPumpHost pumpHost;
    RequestFixture fixture;
    std::unique_ptr<TRequest> request;

    void SetUp() override
    {
        pumpHost.list = &list;
        RequestWiring w = fixture.wiring();
        w.host = &pumpHost;
        request = std::make_unique<TRequest>(w);
        setUpWorld(request.get());
    }
    void TearDown() override { tearDownWorld(); }

    // Runs pump cycles until the interface reaches the state (or 50 cycles).
    bool pumpUntil(const TCustomInterf& i, InterfaceState state)
    {
        // After each queue pass it waits until compiling on the compiler thread has ended, so the
        // next check sees the state that compiling left.
        for (int n = 0; n < 50 && i.State != state; ++n) {
            request->ProcessQueues();
            waitUntil([&] { return !i.IsCompiling(); });
        }
        return i.State == state;
    }
};

} // namespace qv::test
