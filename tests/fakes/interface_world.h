// The worlds the interface tests run in: a main interface over the recording
// fakes of the application's roles, with or without a request channel.
#pragma once

#include "core/glob.h"
#include "support/qt_scratch_dir.h"
#include "fakes/interface_hosts.h"
#include "scripthost/interfaces/custom_interf.h"
#include "scripthost/api/engine_program.h"
#include "scripthost/interfaces/interface_list.h"
#include "service/request/request_text.h"
#include "fakes/request_fakes.h"

#include "support/wait.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

namespace qv::test {

// The application's folders inside a scratch root.
inline void UseScratchDirs(const std::string& root)
{
    Dirs.Data = root + "/data";
    Dirs.Temp = root + "/temp";
    Dirs.Cache = root + "/data/cache";
    Dirs.Developer = root + "/data/developer";
    std::filesystem::create_directories(Dirs.Temp);
}

// The pump's host on top of an interface list.
struct ListPumpHost : FakePumpHost {
    InterfaceList* list = nullptr;
    void freeInterface(IPumpInterface* i) override { list->free(static_cast<TCustomInterf*>(i)); }
};

// A main interface in a temporary data folder, with the fake host around it.
struct InterfaceWorld {
    test::QtScratchDir dir;
    FakeInterfaceHosts host;
    InterfaceList list;
    InterfaceContext context{host.hosts(), &list, 0};
    QWidget window, panel;
    TCustomInterf* main = nullptr;

    void setUpWorld(TRequest* request)
    {
        UseScratchDirs(dir.path().toStdString());
        host.session.request = request;
        host.factory.context = &context;
        main = &list.add("mwnd_qv", std::make_unique<TCustomInterf>(context, "mwnd_qv", &window, &panel));
    }
    void tearDownWorld()
    {
        list.clear();
        Dirs = TDirs{};
    }
};

// The world with a request thread whose pump frees interfaces from the list.
struct PumpedWorld : ::testing::Test, InterfaceWorld {
    ListPumpHost pumpHost;
    RequestFixture fixture;
    std::unique_ptr<TRequest> request;

    void SetUp() override
    {
        pumpHost.list = &list;
        RequestWiring w = fixture.wiring();
        w.host = &pumpHost;
        request = std::make_unique<TRequest>(w);
        setUpWorld(request.get());
    }
    void TearDown() override { tearDownWorld(); }

    // Runs pump cycles until the interface reaches the state (or 50 cycles).
    bool pumpUntil(const TCustomInterf& i, InterfaceState state)
    {
        for (int n = 0; n < 50 && i.state() != state; ++n) {
            request->ProcessQueues();
            waitUntil([&] { return !i.IsCompiling(); });
        }
        return i.state() == state;
    }
};

} // namespace qv::test
