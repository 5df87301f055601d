// Two (or more) clients at one game table, each with its own request channel,
// interface list and main interface, and a small table service between them
// that answers their table requests and pushes table events to the others:
// what one seat does, the others see. The service can also answer with texts a
// test gives it, to check how a table takes malformed replies.
#pragma once

#include "core/funcs_text.h"
#include "core/funcs_values.h"
#include "core/userinfo.h"
#include "fakes/interface_world.h"
#include "games/table/tgam_interf.h"
#include "scripthost/interfaces/main_interf.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qv::test {

struct NamedSession : FakeSession {
    std::string account;
    std::string accountName() const override { return account; }
};

// One client: its request channel (on a fake XMPP client) and its interfaces.
struct TableSeat {
    NamedSession session;
    FakeInterfaceHosts host;
    InterfaceList list;
    InterfaceContext context{{&session, &host.windows, &host.speech, &host.downloads, &host.factory}, &list, 0};
    ListPumpHost pumpHost;
    RequestFixture fixture;
    FakeXmpp& xmpp = fixture.xmpp;
    std::unique_ptr<TRequest> request;
    QWidget window, panel;
    TMainInterf* main = nullptr;
    std::size_t served = 0; // requests the service has answered

    TableSeat(const std::string& account, std::uint32_t id)
    {
        session.account = account;
        session.user = id;
        pumpHost.list = &list;
        RequestWiring w = fixture.wiring();
        w.host = &pumpHost;
        w.onServerMessage = [this](const std::string& from, const std::string& text) {
            main->DoServerMessage(from, text);
        };
        request = std::make_unique<TRequest>(w);
        session.request = request.get();
        host.factory.context = &context;
        main = static_cast<TMainInterf*>(
            &list.add("mwnd_qv", std::make_unique<TMainInterf>(context, &window, &panel, nullptr)));
    }
    ~TableSeat() { list.clear(); }

    TTableGameInterf& open(const std::string& game, std::vector<std::string> params, TableViewsFactory views = {})
    {
        return static_cast<TTableGameInterf&>(list.add(
            "tgam_" + game, std::make_unique<TTableGameInterf>(context, game, std::move(params), std::move(views))));
    }
    TTableGameInterf* table() const
    {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (auto* t = dynamic_cast<TTableGameInterf*>(list.at(i)))
                return t;
        return nullptr;
    }
    void push(const std::string& text) { request->XmppReqOn("", "svc", fakePack(text), "set"); }
    void reply(std::size_t index, const std::string& text)
    {
        request->XmppReqOn(std::to_string(100 + index), "svc", fakePack(text), "result");
    }
};

// The panels of a table as a test sees them: who is offered to the player
// selection, and what the manager was told.
struct RecordingUserPanel : ITableUserPanel {
    std::vector<std::uint32_t> users;
    std::vector<std::uint32_t> managers;
    int focused = 0; // times the table gave the list the focus
    void addUser(TUserInfo& u) override
    {
        if (std::find(users.begin(), users.end(), u.ID) == users.end())
            users.push_back(u.ID);
    }
    void removeUser(const TUserInfo& u) override { std::erase(users, u.ID); }
    void userChanged(TUserInfo&) override { }
    void setManager(std::uint32_t id) override { managers.push_back(id); }
    bool focus() override
    {
        ++focused;
        return true;
    }
};

struct RecordingViews : ITableViews {
    RecordingUserPanel selection;
    int settingsPages = 0;
    TableSettingsPage page;
    void buildSettingsPage(TableSettingsPage p) override { ++settingsPages, page = std::move(p); }
    void hideSettingsPage() override { }
    ITableUserPanel* playerSelection() override { return &selection; }
    ITableChat* chat() override { return nullptr; }
};

// Views made for a table, kept where the test can read them.
inline TableViewsFactory RecordViews(RecordingViews*& made)
{
    return [&made](TTableGameInterf&, TTableGameForm&) {
        auto views = std::make_unique<RecordingViews>();
        made = views.get();
        return views;
    };
}

// A request as the service reads it.
struct ServiceRequest {
    std::string module, action;
    std::vector<std::string> params; // after the hash line of a "get"
};

inline ServiceRequest ReadRequest(const std::string& packed)
{
    std::vector<std::string> parts = Explode("\r", std::string_view(packed).substr(2));
    ServiceRequest r;
    if (parts.size() < 5)
        return r;
    r.module = parts[2];
    r.action = parts[4];
    const std::size_t first = r.action == "get" ? 6 : 5;
    for (std::size_t i = first; i < parts.size(); ++i)
        r.params.push_back(parts[i]);
    return r;
}

// The table service: one table, server id 42, with the seats that opened it.
struct FakeTableService {
    static constexpr int ServerId = 42;
    std::string package = "[INTERF_BEGIN]\r\nmain.pas=1\r\nbegin end.\r\nmain.ini=2\r\n[init]\r\nmin_bet=0\r\n";
    std::vector<TableSeat*> seats;
    std::map<TableSeat*, std::string> records; // each seat's user record text
    std::uint32_t manager = 0;
    std::string config;                                      // the last configuration text saved
    std::vector<std::pair<std::string, ServiceRequest>> log; // account, request
    // A test's own answer to the next request of an action, instead of the service's.
    std::map<std::string, std::string> answers;

    void join(TableSeat& seat) { seats.push_back(&seat); }

    // Answers every request the seats sent since the last call; true when any.
    bool serve()
    {
        bool any = false;
        for (TableSeat* seat : seats) {
            while (seat->served < seat->xmpp.sent.size()) {
                const std::size_t index = seat->served++;
                ServiceRequest r = ReadRequest(seat->xmpp.sent[index]);
                log.emplace_back(seat->session.account, r);
                answer(*seat, index, r);
                any = true;
            }
        }
        return any;
    }

    // Runs every seat's steps and the service until nothing moves.
    void settle(int rounds = 60)
    {
        for (int n = 0; n < rounds; ++n) {
            for (TableSeat* seat : seats) {
                seat->request->SyncStep();
                if (TTableGameInterf* t = seat->table())
                    waitUntil([t] { return !t->IsCompiling(); });
            }
            serve();
        }
    }

    std::vector<std::string> actionsOf(const std::string& account) const
    {
        std::vector<std::string> out;
        for (const auto& [who, r] : log)
            if (who == account)
                out.push_back(r.action);
        return out;
    }

    void pushToOthers(const TableSeat& from, const std::string& text)
    {
        for (TableSeat* seat : seats)
            if (seat != &from)
                seat->push(text);
    }

private:
    void answer(TableSeat& seat, std::size_t index, const ServiceRequest& r)
    {
        if (auto it = answers.find(r.action); it != answers.end()) {
            const std::string text = it->second;
            answers.erase(it);
            seat.reply(index, text);
            return;
        }
        const std::string sid = std::to_string(ServerId);
        if (r.action == "get")
            seat.reply(index, open(seat, r) + "\r\n" + package);
        else if (r.action == "updtgamconn")
            seat.reply(index, tableText(false));
        else if (r.action == "saveconf" && r.params.size() >= 2) {
            config = r.params[1];
            seat.reply(index, "ok=" + sid + "|saved|");
            pushToOthers(seat, "tgam_changeconf=" + sid + "\r\n" + config);
        } else if (r.action == "changeconf" && r.params.size() >= 2) {
            // A player's change of the running game's state: the others get it.
            seat.reply(index, "ok=" + sid + "|saved|");
            pushToOthers(seat, "tgam_changeconf=" + sid + "\r\n" + r.params[1]);
        } else if (r.action == "tgsm" && r.params.size() >= 4) {
            seat.reply(index, "ok=" + r.params[1] + "|" + r.params[2] + "|Chess|Waiting");
            pushToOthers(seat, "tgsm=" + sid + "/" + r.params[1]);
        } else if (r.action == "sendcmd" && r.params.size() >= 2) {
            std::string lines;
            for (std::size_t i = 2; i < r.params.size(); ++i)
                lines += "\r\n" + r.params[i];
            seat.reply(index, "ok=" + sid + lines);
            pushToOthers(seat, "sendcmd=" + sid + "|" + seat.session.account + lines);
        } else if (r.action == "updtmngr" && r.params.size() >= 2) {
            manager = static_cast<std::uint32_t>(TextToInt64(Explode("#", r.params[1]).front()));
            seat.reply(index, "ok=" + sid + "|" + r.params[1]);
            pushToOthers(seat, "updtmngr=" + sid + "/" + r.params[1]);
        } else if (r.action == "changeuser" && r.params.size() >= 2) {
            seat.reply(index, "ok=" + sid);
            records[&seat] = r.params[1];
            pushToOthers(seat, "changeuser=" + sid + "|" + std::to_string(seat.session.user) + "|" + r.params[1]);
        } else if (r.action != "goout") {
            seat.reply(index, "ok=" + sid);
        }
    }

    std::string open(TableSeat& seat, const ServiceRequest& r)
    {
        const bool creator = r.params.size() > 1 && r.params[1] == "new";
        if (creator)
            manager = seat.session.user;
        const std::string record = r.params.empty() ? std::string() : r.params[0];
        if (!creator)
            pushToOthers(seat, "tgam_userconnect=" + std::to_string(ServerId) + "|" + record);
        records[&seat] = record;
        return tableText(creator);
    }

    // The first line and what follows it, as the open and the refresh reply give them.
    std::string tableText(bool creator) const
    {
        std::string reply = std::to_string(ServerId) + "|" + (creator ? "new" : "join") + "|Chess|Waiting|1";
        if (!creator)
            reply += "\r\nm=" + std::to_string(manager) + "#boss";
        if (!config.empty())
            reply += "\r\nc=" + config;
        for (const auto& [other, record] : records)
            reply += "\r\nu" + std::to_string(other->session.user) + "#|" + record;
        return reply;
    }
};

} // namespace qv::test
