// Turns the system's requests to end the program (SIGTERM, SIGINT, SIGHUP: a
// session that logs out, a service manager, Ctrl+C in a terminal) into an
// orderly close on the main thread, so the user is signed out and the files
// are left in order. The signal handler only writes one byte to a pipe.
// The signals are caught from the first moment of the start (CatchSignals), so
// a request that comes while the window is still being made waits in the pipe
// and is acted on once the message loop runs.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace qv {

class TerminationListener : public QObject {
    Q_OBJECT
public:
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
