// Fakes of the application's roles as an interface sees them, one per role so
// that a test replaces only the one it is about; FakeInterfaceHosts bundles a
// recording fake of each, and an engine program whose "compiled form" is its
// source behind a tag.
#pragma once

#include "engine/exec/budget_watch.h"
#include "fakes/request_fakes.h"
#include "fakes/script_objects.h"
#include "scripthost/api/engine_program.h"
#include "scripthost/interfaces/custom_interf.h"
#include "scripthost/interfaces/interface_seams.h"
#include "service/request/request_text.h"

#include <QUrl>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qv::test {

// Source lines "uses NAME" ask for units; a line "raise" fails the main block;
// a line "syntax error" fails compiling; "throw" throws on the compiler thread;
// "crash" throws out of the main block's run (an engine fault, not a script error).
struct FakeProgram : IScriptProgram {
    std::string source, syntax, error, loaded;
    std::vector<std::string> unitTexts, constants;
    UnitHandler getUnit, getILUnit;
    int runs = 0;
    // Called on the compiler thread as compiling from source begins.
    std::function<void()> onCompile;

    void unload() override { source.clear(), error.clear(), loaded.clear(); }
    void addStandardLibrary() override { }
    void setSyntaxType(const std::string& d) override { syntax = d; }
    void setSource(const std::string& s) override { source = s; }
    void setUnitHandlers(UnitHandler u, UnitHandler il) override { getUnit = u, getILUnit = il; }
    void addStringConstant(const std::string& n, const std::string& v) override { constants.push_back(n + "=" + v); }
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
        if (!compiled.starts_with("QVS:")) {
            error = "Unknown compiled form";
            return false;
        }
        loaded = compiled.substr(4);
        return true;
    }
    bool build() override
    {
        loaded = source;
        return true;
    }
    bool runMain() override
    {
        ++runs;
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
    std::string compiledText() const override { return "QVS:" + loaded; }
};

struct FakeSession : ISessionHost {
    TRequest* request = nullptr;
    std::uint32_t user = 5;
    bool invisible = false;
    bool updater = false;
    bool online = true;
    TUserPresence presence = TUserPresence::psOnline;
    std::vector<TUserPresence> presences;
    int disconnects = 0;
    std::vector<int> blockedAnswers;

    TRequest* requestManager() override { return request; }
    std::uint32_t userId() const override { return user; }
    bool userInvisible() const override { return invisible; }
    std::string accountName() const override { return "Anna"; }
    bool updaterExists() const override { return updater; }
    bool connected() const override { return online; }
    TUserPresence ownPresence() const override { return presence; }
    void setOwnPresence(TUserPresence p) override
    {
        presence = p;
        presences.push_back(p);
    }
    void disconnect() override { ++disconnects; }
    void blockedMessageResult(int button) override { blockedAnswers.push_back(button); }
};

struct FakeWindows : IWindowHost {
    std::vector<MessageBoxRequest> messages;
    std::vector<std::string> controls; // "qhce" as 0/1 per call
    std::vector<std::string> opened;
    QWidget mainWindowWidget;
    QWidget* menuBarWidget = nullptr;

    void setEnabledControls(bool q, bool h, bool c, bool e) override
    {
        controls.push_back(std::string() + char('0' + q) + char('0' + h) + char('0' + c) + char('0' + e));
    }
    // A box shows from the moment it is queued until the test answers it.
    bool showing = false;

    std::uint32_t queueMessage(MessageBoxRequest box) override
    {
        messages.push_back(std::move(box));
        return static_cast<std::uint32_t>(messages.size());
    }
    // By a box's text, what is said of it when that differs from the text.
    std::map<std::string, std::string> spokenForms;
    std::uint32_t queueSpokenMessage(MessageBoxRequest box, const std::string& spoken) override
    {
        spokenForms[box.text] = spoken;
        return queueMessage(std::move(box));
    }
    // Boxes asked to show at once when the window is free (a script's own).
    int shownAtOnce = 0;
    std::uint32_t showMessage(MessageBoxRequest box) override
    {
        ++shownAtOnce;
        return queueMessage(std::move(box));
    }
    bool messageShowing() const override { return showing; }
    void dropMessagesOf(const TCustomInterf* owner) override
    {
        std::erase_if(messages, [owner](const auto& m) { return m.owner == owner; });
    }
    void openUrl(const QUrl& url) override { opened.push_back(url.toString().toStdString()); }
    QWidget* mainWindow() override { return &mainWindowWidget; }
    QWidget* mainMenuBar() override { return menuBarWidget; }
    // The main window's actions by name; none unless a test adds them.
    std::map<std::string, QAction*, std::less<>> actions;
    QAction* findMainWindowAction(std::string_view name) override
    {
        const auto it = actions.find(name);
        return it == actions.end() ? nullptr : it->second;
    }
};

// Every key reads "<key>"; number forms "<key>#n"; a key a test gave a
// text reads that text in every form.
struct FakeSpeechHost : ISpeechHost {
    std::vector<std::string> spoken;
    int speechDelays = 0;
    std::map<std::string, std::string, std::less<>> texts;

    std::string lang(std::string_view key) override
    {
        const auto given = texts.find(key);
        return given != texts.end() ? given->second : "<" + std::string(key) + ">";
    }
    std::string langNumber(std::string_view key, std::int64_t n) override
    {
        return texts.contains(key) ? lang(key) : lang(key) + "#" + std::to_string(n);
    }
    void speak(std::string_view text) override { spoken.emplace_back(text); }
    void delayNextSpeech() override { ++speechDelays; }
    bool readerReadsScreen() override { return readerReads; }
    bool readerReads = false;
};

struct FakeDownloads : IDownloadHost {
    std::function<DownloadResult(const std::string&, const std::string&)> downloader;
    std::vector<std::uint64_t> expectedSizes;

    DownloadResult download(const std::string& url, const std::string& target, std::uint64_t expectedSize) override
    {
        expectedSizes.push_back(expectedSize);
        return downloader ? downloader(url, target) : DownloadResult::Failed;
    }
    PackFn packer() override { return fakePack; }
    UnpackFn unpacker() override { return fakeUnpack; }
};

// Makes fake programs (or real engine ones), plain interfaces for every kind
// a script starts, and keeps script objects in a fake registry on a stepped clock.
struct FakeFactory : IProgramFactory {
    engine::BudgetWatch watch; // of the real engine's programs, as the application's
    bool realEngine = false;
    std::vector<FakeProgram*> programs;
    std::vector<std::pair<std::string, std::string>> created;
    InterfaceContext* context = nullptr;
    FakeRegistry objects;
    SteppedTickSource clock;
    // Builds the started interfaces instead of plain ones when set.
    std::function<std::unique_ptr<TCustomInterf>(std::string_view, std::string_view, TCustomInterf&)> make;

    std::unique_ptr<IScriptProgram> createProgram() override
    {
        if (realEngine)
            return std::make_unique<EngineProgram>(&watch);
        auto p = std::make_unique<FakeProgram>();
        programs.push_back(p.get());
        return p;
    }
    std::unique_ptr<TCustomInterf> createInterface(std::string_view kind, std::string_view name,
                                                   TCustomInterf& starter) override
    {
        created.emplace_back(kind, name);
        if (make)
            return make(kind, name, starter);
        return std::make_unique<TCustomInterf>(*context, std::string(kind) + "_" + std::string(name), nullptr, nullptr);
    }
    ScriptObjectRegistry& registry() override { return objects; }
    TickSource& ticks() override { return clock; }
};

// One recording fake of every role.
struct FakeInterfaceHosts {
    FakeSession session;
    FakeWindows windows;
    FakeSpeechHost speech;
    FakeDownloads downloads;
    FakeFactory factory;

    InterfaceHosts hosts() { return {&session, &windows, &speech, &downloads, &factory}; }
};

} // namespace qv::test
