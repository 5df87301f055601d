// The interface state machine as one table: which event moves an interface
// from which state to which. TCustomInterf changes its state only through it.
#pragma once

#include "service/request/pump_interface.h"

#include <optional>
#include <string_view>

namespace qv {

enum class InterfEvent : std::uint8_t {
    Start,             // a start by name was asked for
    StartBuiltin,      // DoStart of a built-in name: prepared, compile requested
    StartNamed,        // DoStart of a kind/name, or a start waiting for sign-in
    PackageComplete,   // a package with a complete content descriptor arrived
    PackageIncomplete, // a package without (complete) content arrived
    PackageUpdating,   // a newer package arrived while a cached one runs
    DownloadStarted,
    DownloadOk,
    DownloadFailed,
    ReadyUpdating, // content ready while updating
    ReadySignedIn, // content ready, window present, user signed in
    ReadyBlocked,  // content ready, nobody signed in, no "noact"
    ReadyNoWindow, // content ready, the interface opens its own window
    CompileAsked,  // Compile: a compiler thread is to be started
    CompilerStarted,
    CompiledWhileUpdating,
    Compiled,            // AfterCompile, success or failure
    ExecutedStep,        // the pump's step after the main block ran
    InitializedUpdating, // DoInitialized while updating
    Close,
    Restart,
    Restarted,
    GameOver,
    Idle,
    MainErrorClosed, // the main interface's script-error message was closed
};

// The state after the event, or nothing when the event does not apply in that
// state. A closing interface stays closing until freed; only the main
// interface's error message may still mark it failed.
std::optional<InterfaceState> nextState(InterfaceState from, InterfEvent event);

std::string_view stateName(InterfaceState state);

} // namespace qv
