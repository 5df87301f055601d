// Turns the system's requests to end the program (SIGTERM, SIGINT, SIGHUP: a
// session that logs out, a service manager, Ctrl+C in a terminal) into an
// orderly close on the main thread, so the user is signed out and the files
// are left in order. The signal handler only writes one byte to a pipe.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace qv {

class TerminationListener : public QObject {
    Q_OBJECT
public:
    explicit TerminationListener(QObject* parent = nullptr);
    ~TerminationListener() override;

signals:
    void terminationRequested();

private:
    void drain();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace qv
