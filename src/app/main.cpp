// qv: the program's entry. Every start-up step runs here in its order; nothing
// relies on static initialisers.
#include "app/builtin_resources.h"
#include "app/instance_listener.h"
#include "app/lmain.h"
#include "core/files.h"
#include "core/funcs_system.h"
#include "core/glob.h"
#include "platform/single_instance.h"

#include <QApplication>

#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    // 1. The built-in English text and interface scripts become resources.
    qv::AddBuiltInResources();

    // 2. The single-instance check comes before anything visible: a second start
    //    hands its message over and ends without a window, a folder or a log entry.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    qv::SingleInstance instance(qv::instanceSocketName());
    switch (instance.claimOrHandOver(qv::InstanceMessage(arguments))) {
    case qv::SingleInstance::Role::Second:
        return 0;
    case qv::SingleInstance::Role::Failed:
        return 1;
    case qv::SingleInstance::Role::First:
        break;
    }

    // 3. The first instance: the application, its main window and the message loop.
    QApplication app(argc, argv);
    qv::TMainForm mainForm;
    qv::InstanceListener listener(instance);
    QObject::connect(&listener, &qv::InstanceListener::bringToFrontRequested, &mainForm,
                     &qv::TMainForm::BringToFront);
    qv::SystemLanguage = qv::GetSystemLanguage();
    qv::InitFolders();
    mainForm.show();
    const int result = app.exec();
    qv::RemoveTempFolder();
    return result;
}
