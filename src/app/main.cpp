// qv: the program's entry. Every start-up step runs here in its order; nothing
// relies on static initialisers.
#include "app/app_services.h"
#include "app/builtin_resources.h"
#include "app/instance_listener.h"
#include "app/lmain.h"
#include "app/termination_listener.h"
#include "core/guarded_call.h"
#include "core/log.h"
#include "platform/single_instance.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QTimer>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Off by default; bench/rest turns it on with QT_LOGGING_RULES="qv.startup.debug=true".
Q_LOGGING_CATEGORY(lcStartup, "qv.startup", QtWarningMsg)

// Nothing thrown in a slot or an event handler may end the program: it is
// logged in the application's exception form and the program goes on.
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        bool handled = false;
        qv::guardedCall("qv", [&] { handled = QApplication::notify(receiver, event); });
        return handled;
    }
};

} // namespace

int main(int argc, char* argv[])
{
    // 1. The built-in English text and interface scripts become resources.
    qv::AddBuiltInResources();

    // 2. The single-instance check comes before anything visible: a second start
    //    hands its message over and ends without a window, a folder or a log entry.
    //    When the check itself cannot be made, or the name's holder is not a qv that
    //    answers, the user is told and this start goes on without it.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const qv::InstanceSocketPath socketPath = qv::instanceSocketPath();
    qv::SingleInstance instance(socketPath.path);
    std::string instanceProblem = socketPath.problem;
    switch (instance.claimOrHandOver(qv::InstanceMessage(arguments))) {
    case qv::SingleInstance::Role::Second:
        return 0;
    case qv::SingleInstance::Role::Unanswered:
    case qv::SingleInstance::Role::Failed:
        if (instanceProblem.empty())
            instanceProblem = instance.problem();
        instanceProblem = "Single instance: " + instanceProblem + "; starting without it.";
        std::cerr << "qv: " << instanceProblem << std::endl;
        break;
    case qv::SingleInstance::Role::First:
        break;
    }

    // From here on a request to end is an orderly close, even while the window is being made.
    qv::TerminationListener::CatchSignals();

    // 3. The first instance: the application, its main window with every
    //    application-wide object, and the message loop. The services outlive the
    //    window, whose shutdown frees what they hold in its order.
    // The audio library would otherwise take over the termination signals,
    // which must reach the orderly close below.
    qputenv("SDL_NO_SIGNAL_HANDLERS", "1");
    GuardedApplication app(argc, argv);
    // The main window's close (or a termination signal, through it) ends
    // qv; the last visible window closing, a table's while the main window
    // steps back, must not.
    app.setQuitOnLastWindowClosed(false);
    qv::AppServices services;
    qv::TMainForm mainForm(services.formHost());
    // The log exists once the window has set the folders up.
    if (!instanceProblem.empty())
        qv::writeLog(instanceProblem);
    std::unique_ptr<qv::InstanceListener> listener;
    if (instance.fd() >= 0) {
        listener = std::make_unique<qv::InstanceListener>(instance);
        QObject::connect(listener.get(), &qv::InstanceListener::bringToFrontRequested, &mainForm,
                         &qv::TMainForm::BringToFront);
    }
    qv::TerminationListener termination;
    QObject::connect(&termination, &qv::TerminationListener::terminationRequested, &mainForm,
                     &qv::TMainForm::aQuitExecute);
    mainForm.show();
    // For start-up measurements: the loop's first pass, with the window shown.
    QTimer::singleShot(0, [] { qCDebug(lcStartup, "first window shown"); });
    return app.exec();
}
