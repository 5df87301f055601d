// Turns the system's requests to end the program (SIGTERM, SIGINT, SIGHUP: a
// session that logs out, a service manager, Ctrl+C in a terminal) into an
// orderly close on the main thread, so the user is signed out and the files
// are left in order. The signal handler only writes one byte to a pipe.
// The signals are caught from the first moment of the start (CatchSignals), so
// a request that comes while the window is still being made waits in the pipe
// and is acted on once the message loop runs. A main thread held elsewhere
// (a long layout, a stuck call) never reads the pipe: WatchdogSeconds after the
// request the program ends without the orderly close, with the exit status of
// the signal (128 + its number).
#pragma once

#include <QObject>

class QSocketNotifier;

namespace qv {

class TerminationListener : public QObject {
    Q_OBJECT
public:
    static constexpr unsigned WatchdogSeconds = 5;

    // Installs the handlers; the listener made later reads what they caught.
    static void CatchSignals();

    explicit TerminationListener(QObject* parent = nullptr);
    ~TerminationListener() override;

signals:
    void terminationRequested();

private:
    void drain();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace qv
