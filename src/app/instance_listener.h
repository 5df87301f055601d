// The first instance's ear for later starts of the program. The messages wait in
// the single-instance socket; a socket notifier on the main thread wakes up when
// they arrive, so no thread of its own is needed and the window is only touched
// from the main thread.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace qv {

class SingleInstance;

class InstanceListener : public QObject {
    Q_OBJECT

public:
    // `instance` must have claimed its name and outlive the listener.
    InstanceListener(SingleInstance& instance, QObject* parent = nullptr);

signals:
    // One or more later starts asked for the main window.
    void bringToFrontRequested();

private:
    void drain();

    SingleInstance& m_instance;
    QSocketNotifier* m_notifier;
};

} // namespace qv
