/*
 * The transition table of an interface's states. nextState maps the current state and an event to
 * the next state, or to nothing when that event is not allowed there; stateName gives each state's
 * name as text. Closing is checked first: there only Close, which keeps it, and MainErrorClosed,
 * which leads to Failed, are taken. Outside Closing, some events lead to a fixed state from
 * anywhere, while the rest go through only() and need one exact source state.
 */
#include "scripthost/interfaces/interface_states.h"

namespace qv {

namespace {

using S = InterfaceState;
using E = InterfEvent;

// only(Downloading, Downloading, ContentReady) gives ContentReady; from any other state it gives
// nothing.
std::optional<S> only(S from, S required, S to)
{
    return from == required ? std::optional<S>(to) : std::nullopt;
}

} // namespace

std::optional<InterfaceState> nextState(InterfaceState from, InterfEvent event)
{
    if (from == S::Closing) {
        if (event == E::Close)
            return S::Closing;
        return event == E::MainErrorClosed ? std::optional<S>(S::Failed) : std::nullopt;
    }
    switch (event) {
    // Start begins again from any state but Closing.
    case E::Start:
        return S::StartRequested;
    case E::StartBuiltin:
        // From a start by name, or "activate" from content ready without a user.
        return (from == S::StartRequested || from == S::ContentReady) ? std::optional<S>(S::CompileRequested)
                                                                      : std::nullopt;
    case E::StartNamed:
        return only(from, S::StartRequested, S::WaitingForServer);
    // The main interface receives its package while a built-in one runs, so a
    // package is taken in any state but closing.
    case E::PackageComplete:
        return S::DownloadContent;
    case E::PackageIncomplete:
        return S::ContentReady;
    case E::PackageUpdating:
        return S::Running;
    case E::DownloadStarted:
        // The download chain: DownloadContent takes DownloadStarted to Downloading, which ends in
        // ContentReady or Failed.
        return only(from, S::DownloadContent, S::Downloading);
    case E::DownloadOk:
        return only(from, S::Downloading, S::ContentReady);
    case E::DownloadFailed:
        return only(from, S::Downloading, S::Failed);
    case E::ReadyUpdating:
        // ContentReady branches four ways: ReadyUpdating and ReadyBlocked lead to Running,
        // ReadySignedIn to CompileRequested, and ReadyNoWindow to OpeningWindow.
        return only(from, S::ContentReady, S::Running);
    case E::ReadySignedIn:
        return only(from, S::ContentReady, S::CompileRequested);
    case E::ReadyBlocked:
        return only(from, S::ContentReady, S::Running);
    case E::ReadyNoWindow:
        return only(from, S::ContentReady, S::OpeningWindow);
    case E::CompileAsked:
        // CompileAsked, unlike CompilerStarted, is taken from any state but Closing.
        return S::CompileRequested;
    case E::CompilerStarted:
        return only(from, S::CompileRequested, S::Compiling);
    case E::CompiledWhileUpdating:
        return only(from, S::Compiling, S::Running);
    case E::Compiled:
        return only(from, S::Compiling, S::Executed);
    case E::ExecutedStep:
        return only(from, S::Executed, S::Running);
    case E::InitializedUpdating:
        // An interface that is running or waiting for the server goes to Closing once it is
        // initialized while updating.
        return (from == S::Running || from == S::WaitingForServer) ? std::optional<S>(S::Closing) : std::nullopt;
    case E::Close:
        return S::Closing;
    case E::Restart:
        return S::RestartRequested;
    case E::Restarted:
        return only(from, S::RestartRequested, S::Executed);
    case E::GameOver:
        // GameOver and Idle move back and forth between Running and IdleWait.
        return only(from, S::Running, S::IdleWait);
    case E::Idle:
        return only(from, S::IdleWait, S::Running);
    case E::MainErrorClosed:
        return S::Failed;
    }
    // This is reached only by an event value that no case names.
    return std::nullopt;
}

std::string_view stateName(InterfaceState state)
{
    switch (state) {
    case S::Created:
        return "Created";
    case S::DownloadContent:
        return "DownloadContent";
    case S::Downloading:
        return "Downloading";
    case S::ContentReady:
        return "ContentReady";
    case S::OpeningWindow:
        return "OpeningWindow";
    case S::CompileRequested:
        return "CompileRequested";
    case S::Compiling:
        return "Compiling";
    case S::Executed:
        return "Executed";
    case S::Running:
        return "Running";
    case S::WaitingForServer:
        return "WaitingForServer";
    case S::Closing:
        return "Closing";
    case S::Failed:
        return "Failed";
    case S::RestartRequested:
        return "RestartRequested";
    case S::StartRequested:
        return "StartRequested";
    case S::IdleWait:
        return "IdleWait";
    }
    // This is reached only by a state value that no case names.
    return "?";
}

} // namespace qv
