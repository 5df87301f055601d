#include "app/termination_listener.h"

#include "core/log.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv {

namespace {

// The pipe's write end, read by the async-signal-safe handler only.
int g_signalFd[2] = {-1, -1};
volatile std::sig_atomic_t g_lastSignal = 0;

void onSignal(int sig)
{
    g_lastSignal = sig;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalFd[0], &byte, 1);
    ::alarm(TerminationListener::WatchdogSeconds);
}

// The main thread did not come to the request in time: the end the signal
// would have brought. Nothing is lost, settings files are replaced whole.
void onWatchdog(int)
{
    ::_exit(128 + g_lastSignal);
}

} // namespace

void TerminationListener::CatchSignals()
{
    if (g_signalFd[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalFd) != 0) {
        g_signalFd[0] = g_signalFd[1] = -1;
        return;
    }
    struct sigaction action { };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
    struct sigaction watchdog { };
    watchdog.sa_handler = onWatchdog;
    sigemptyset(&watchdog.sa_mask);
    ::sigaction(SIGALRM, &watchdog, nullptr);
}

TerminationListener::TerminationListener(QObject* parent)
    : QObject(parent)
{
    CatchSignals();
    if (g_signalFd[0] < 0) {
        writeLog("No orderly end on system signals: the signal pipe could not be made");
        return;
    }
    // Level-triggered: a request caught before now fires as soon as the loop runs.
    m_notifier = new QSocketNotifier(g_signalFd[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationListener::drain);
}

TerminationListener::~TerminationListener()
{
    if (g_signalFd[0] < 0)
        return;
    struct sigaction action { };
    action.sa_handler = SIG_DFL;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
    ::close(g_signalFd[0]);
    ::close(g_signalFd[1]);
    g_signalFd[0] = g_signalFd[1] = -1;
}

void TerminationListener::drain()
{
    char buffer[64];
    bool any = false;
    while (::read(g_signalFd[1], buffer, sizeof buffer) > 0)
        any = true;
    if (!any)
        return;
    ::alarm(0); // the orderly end begins
    emit terminationRequested();
}

} // namespace qv
