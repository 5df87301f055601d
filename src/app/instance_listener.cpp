#include "app/instance_listener.h"

#include "core/guarded_call.h"
#include "platform/single_instance.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <string>

namespace qv {

namespace {
// Off by default; tests turn it on with QT_LOGGING_RULES="qv.instance.debug=true".
Q_LOGGING_CATEGORY(lcInstance, "qv.instance", QtWarningMsg)
} // namespace

InstanceListener::InstanceListener(SingleInstance& instance, QObject* parent)
    : QObject(parent)
    , m_instance(instance)
    , m_notifier(new QSocketNotifier(instance.fd(), QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &InstanceListener::drain);
    qCDebug(lcInstance, "listening");
}

void InstanceListener::drain()
{
    // Several starts may arrive before the main thread gets here; all of them are
    // read (their content carries no command) and answered once.
    guardedCall("instance message", [this] {
        const int count = m_instance.drain();
        qCDebug(lcInstance, "drained %d", count);
        if (count > 0)
            emit bringToFrontRequested();
    });
}

} // namespace qv
