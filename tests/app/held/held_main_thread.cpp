// A program whose main thread never comes back to its message loop once it
// says "held": a termination request can only end it by the watchdog.
#include "app/termination_listener.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    qv::TerminationListener::CatchSignals();
    QCoreApplication app(argc, argv);
    qv::TerminationListener listener;
    QObject::connect(&listener, &qv::TerminationListener::terminationRequested, &app, &QCoreApplication::quit);
    std::puts("held");
    std::fflush(stdout);
    for (;;)
        ::pause(); // each signal's handler returns here
}
