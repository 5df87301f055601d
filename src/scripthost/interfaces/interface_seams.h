// What an interface object needs from the script engine and from the
// application around it (main window, message queue, download window, user
// record). The application implements these; tests use fakes, so interfaces
// run without the main window.
#pragma once

#include "scripthost/interfaces/interface_cache.h"
#include "service/request/request.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QUrl;
class QWidget;

namespace qv {

namespace engine {
class TfsScript;
}

class ScriptObjectRegistry;
class TCustomInterf;
class TickSource;

// One engine program. Compile, load and build run on the compiler thread; the
// rest on the main thread.
class IScriptProgram {
public:
    using UnitHandler = std::function<void(const std::string& unitName, std::string& unitText)>;

    virtual ~IScriptProgram() = default;
    // Stops the program and drops its registered items, standard library,
    // source and error state.
    virtual void unload() = 0;
    virtual void addStandardLibrary() = 0;
    virtual void setSyntaxType(const std::string& dialect) = 0;
    virtual void setSource(const std::string& source) = 0;
    virtual void setUnitHandlers(UnitHandler getUnit, UnitHandler getILUnit) = 0;
    virtual void addStringConstant(const std::string& name, const std::string& value) = 0;
    // Source (the program's, or a unit text) to its compiled form.
    virtual bool compileToCompiled(std::string& compiled) = 0;
    virtual bool compileUnit(const std::string& unitText, std::string& compiled) = 0;
    virtual bool loadCompiled(const std::string& compiled) = 0;
    virtual bool build() = 0;
    // Runs the main block; false when it raised (the message in errorMessage).
    virtual bool runMain() = 0;
    virtual std::string errorMessage() const = 0;
    virtual std::string errorUnit() const = 0;
    virtual std::string errorPosition() const = 0;
    // The compiled form of the built main program (the script function Test),
    // or the reason there is none.
    virtual std::string compiledText() const = 0;
    // The engine program behind it, for the host API and script events; none
    // for programs that are not on the script engine (test fakes).
    virtual engine::TfsScript* engineScript() { return nullptr; }
};

enum class TMessageType : std::uint8_t { mtInformation = 0, mtQuestion = 1, mtError = 2 };

// A message box as the message queue takes it.
struct MessageBoxRequest {
    TCustomInterf* owner = nullptr;
    std::string text;
    std::vector<std::string> buttons;
    TMessageType type = TMessageType::mtInformation;
    std::string title;
    std::function<void(int button)> result;
};

enum class DownloadResult : std::uint8_t { Ok, Failed, Cancelled };

// The application as an interface sees it.
class IInterfaceHost {
public:
    virtual ~IInterfaceHost() = default;

    virtual TRequest* requestManager() = 0; // none once the request thread ended
    virtual std::uint32_t userId() const = 0;
    virtual bool userInvisible() const = 0;
    virtual std::string accountName() const = 0;
    virtual bool updaterExists() const = 0;
    virtual std::string lang(std::string_view key) = 0;
    virtual void setEnabledControls(bool quitEnabled, bool hideEnabled, bool cancelEnabled,
                                    bool enabled) = 0;
    virtual void queueMessage(MessageBoxRequest box) = 0;
    virtual void dropMessagesOf(const TCustomInterf* owner) = 0;
    virtual void blockedMessageResult(int button) = 0;
    // The modal download window: fetches url into target.
    virtual DownloadResult download(const std::string& url, const std::string& target) = 0;
    virtual std::unique_ptr<IScriptProgram> createProgram() = 0;
    // Dialog and table-game interfaces are built by the subsystems that own
    // them; nothing for an unknown kind.
    virtual std::unique_ptr<TCustomInterf> createInterface(std::string_view kind, std::string_view name,
                                                           TCustomInterf& starter) = 0;
    virtual PackFn packer() = 0;
    virtual UnpackFn unpacker() = 0;

    // The main window's language text of key in the number form for number.
    virtual std::string langNumber(std::string_view key, std::int64_t number) = 0;
    // The registry of script-created objects (controls, timers, root panels).
    virtual ScriptObjectRegistry& registry() = 0;
    // Main-thread time and ticks for script timers and animations.
    virtual TickSource& ticks() = 0;
    // Speaks a text without interrupting; the next spoken text waits briefly.
    virtual void speak(std::string_view text) = 0;
    virtual void delayNextSpeech() = 0;
    // Opens an http(s) link in the user's browser.
    virtual void openUrl(const QUrl& url) = 0;
    // The main window: owner of window-wide actions, and its menu bar (none
    // while it has none) on which the main interface's menu is built.
    virtual QWidget* mainWindow() = 0;
    virtual QWidget* mainMenuBar() = 0;
    virtual QAction* findMainWindowAction(std::string_view name) = 0;
    // The request channel's connection and the user's own presence, which
    // setOwnPresence sends (TRequest.SetStatus) and shows in the title.
    virtual bool connected() const = 0;
    virtual TUserPresence ownPresence() const = 0;
    virtual void setOwnPresence(TUserPresence presence) = 0;
    // Signs out: ends the XMPP session.
    virtual void disconnect() = 0;
};

} // namespace qv
