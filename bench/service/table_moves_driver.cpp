// How fast the local service relays a move: a driver of pairs of users signed
// in with the project's own XMPP client, each pair at a table of its own, on
// loopback. A move is a "sendcmd" to the table; it is relayed when the other
// player's client has the push, and that player answers with the next move.
//
//   bench_table_moves [TABLES [MOVES_PER_TABLE [SECONDS]]]
//
// Defaults: 1 table (latency), 200 moves; run again with 25 tables for the
// throughput. The run stops after SECONDS (60) whatever is left. It starts a
// local service of its own (the start script, a scratch folder, free ports)
// and adds the bench's accounts to it.
#include "demo_user.h"
#include "local_service.h"

#include "core/packing.h"
#include "core/userinfo.h"
#include "scripthost/interfaces/interface_package.h"
#include "service/request/request_text.h"
#include "support/wait.h"

#include <QCoreApplication>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace qv;
using namespace qv::test;
using Clock = std::chrono::steady_clock;

namespace {

const std::string Game = "tgam/stones";

// The bench's own accounts, as the start script writes its demo accounts.
void addAccounts(const LocalService& service, int count)
{
    const std::string folder = service.folder() + "/data/qv%2elocalhost/accounts/";
    for (int i = 0; i < count; ++i) {
        std::ofstream(folder + "bench" + std::to_string(i) + ".dat")
            << "return { [\"password\"] = \"bench\"; [\"id\"] = " << 1000 + i << "; [\"nickname\"] = \"Bench" << i
            << "\"; [\"firstname\"] = \"\"; [\"lastname\"] = \"\"; [\"gender\"] = 0; [\"runits\"] = 0; [\"level\"] = "
               "0; };\n";
    }
}

std::string recordOf(int i)
{
    TUserInfo user("en");
    user.ID = static_cast<std::uint32_t>(1000 + i);
    user.name = "bench" + std::to_string(i);
    user.NickName = "Bench" + std::to_string(i);
    user.SetViewerOnly(false);
    return user.SaveToString();
}

// One table: two players taking turns.
struct Table {
    std::unique_ptr<DemoUser> players[2];
    std::string id;
    int movesLeft = 0;
    int mover = 0;
    Clock::time_point sent;
    std::vector<double> millis;
};

void sendMove(Table& table)
{
    const std::string text = composeRequestText(Game, "sendcmd", std::nullopt, {table.id, "*", "s:take", "i:1"});
    table.sent = Clock::now();
    table.players[table.mover]->xmpp().SendReqqv(PackText(buildEnvelope("en", "interf", text)));
}

// CPU seconds the service's process has used so far (user and system).
double serviceCpuSeconds(const LocalService& service)
{
    const std::string pid = readTextFile(service.folder() + "/prosody.pid");
    std::ifstream stat("/proc/" + pid.substr(0, pid.find('\n')) + "/stat");
    std::string field;
    double ticks = 0;
    // utime and stime are the 14th and 15th fields; the 2nd (the command) holds no blank here.
    for (int i = 1; i <= 15 && stat >> field; ++i)
        if (i >= 14)
            ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(share * static_cast<double>(values.size())))];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int tables = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 100) : 1;
    const int moves = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 100000) : 200;
    const int seconds = argc > 3 ? std::clamp(std::atoi(argv[3]), 1, 600) : 60;

    LocalService service;
    if (const std::string problem = service.start(); !problem.empty()) {
        std::fprintf(stderr, "The local service did not start: %s\n", problem.c_str());
        return 1;
    }
    addAccounts(service, 2 * tables);

    std::vector<Table> all(static_cast<std::size_t>(tables));
    for (int t = 0; t < tables; ++t) {
        Table& table = all[static_cast<std::size_t>(t)];
        for (int p = 0; p < 2; ++p) {
            const int i = 2 * t + p;
            table.players[p] = std::make_unique<DemoUser>(service.settings(), "bench" + std::to_string(i), "bench");
            if (!table.players[p]->signIn()) {
                std::fprintf(stderr, "bench%d did not sign in: %s\n", i, table.players[p]->errors().c_str());
                return 1;
            }
        }
        const std::string opened = table.players[0]->request(Game, "get", {recordOf(2 * t), "new"}).value_or("0|");
        ContentDescriptor content;
        const std::string reply = ParsePackageText(opened, content).reply;
        table.id = reply.substr(0, reply.find('|'));
        table.players[1]->request(Game, "get", {recordOf(2 * t + 1), "join", table.id});
        table.players[0]->nextPush();
        table.movesLeft = moves;
    }

    // From here the replies and pushes are taken as they come.
    int running = tables;
    for (Table& table : all) {
        for (int p = 0; p < 2; ++p) {
            table.players[p]->xmpp().OnReqOn = [&table, &running, p](const std::string&, const std::string&,
                                                                     const std::string&, const std::string& type,
                                                                     SteadyClock::TimePoint) {
                if (type != "set" || p == table.mover)
                    return;
                table.millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - table.sent).count());
                table.mover = p;
                if (--table.movesLeft > 0)
                    sendMove(table);
                else
                    --running;
            };
        }
    }
    const double cpuBefore = serviceCpuSeconds(service);
    const Clock::time_point start = Clock::now();
    for (Table& table : all)
        sendMove(table);
    waitUntil([&] { return running == 0; }, std::chrono::seconds(seconds));
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = serviceCpuSeconds(service) - cpuBefore;

    std::vector<double> millis;
    for (const Table& table : all)
        millis.insert(millis.end(), table.millis.begin(), table.millis.end());
    const double relayed = static_cast<double>(millis.size());
    std::printf("tables %d, moves relayed %zu in %.2f s: %.0f moves/s; relay ms median %.2f, p90 %.2f, p99 %.2f%s\n",
                tables, millis.size(), elapsed, relayed / elapsed, percentile(millis, 0.5), percentile(millis, 0.9),
                percentile(millis, 0.99), running ? " (stopped by the time limit)" : "");
    // What one core of the service would hold, whatever else the machine runs.
    std::printf("service CPU per move %.0f us: one core holds %.0f moves/s\n", cpu / relayed * 1e6,
                relayed / std::max(cpu, 1e-9));
    return 0;
}
