// What a script control needs from the interface that created it. The interface
// object implements it; tests use a fake. Every call runs on the main thread.
#pragma once

#include "scripthost/api/script_object.h"

#include <string>
#include <string_view>

class QAction;
class QUrl;
class QWidget;

namespace qv {

class ScriptObjectRegistry;
class TickSource;

class ControlHost {
public:
    virtual ~ControlHost() = default;

    virtual ScriptObjectRegistry& registry() = 0;
    // Main-thread time and ticks for timers, animations and the image purge.
    virtual TickSource& ticks() = 0;

    // The text of a language key, the interface's own strings first.
    virtual std::string lookupCaption(const std::string& key) = 0;
    // A handler that calls the named script procedure with the sender only.
    // Empty for "" and "0"; throws TScriptError "Method event not found: <name>"
    // for a name that is no procedure of the script. An interface with a script
    // program returns BindScriptEvent(program, procedure) (script_events.h).
    virtual EventHandler findScriptEvent(std::string_view procedure) = 0;

    // The interface's script has run its main block.
    virtual bool initialized() const = 0;
    // The interface is offline (paused) / shown and active.
    virtual bool paused() const = 0;
    virtual bool isActive() const = 0;
    // Raised while a surface animates: the interface counts itself busy.
    virtual void setBusy(bool busy) = 0;

    // Some interface of the application has not started running yet; clicks are
    // then answered by "_app_please_wait".
    virtual bool anyInterfaceLoading() const = 0;
    // Speaks the text of a language key without interrupting.
    virtual void sayText(std::string_view key) = 0;
    // A screen reader runs: the keys it takes for itself are not the program's.
    virtual bool readerReadsScreen() const { return false; }

    // Opens a link through the program's URL opening (http and https only).
    virtual void openUrl(const QUrl& url) = 0;
    // A script error raised inside an event (the interface shows and logs it).
    virtual void reportError(std::string_view message) = 0;

    // The main window's action of that name, for menu items bound to it; null when none.
    virtual QAction* findMainWindowAction(std::string_view name) = 0;
    // The window that owns the actions the interface creates.
    virtual QWidget* actionOwner() = 0;
};

} // namespace qv
