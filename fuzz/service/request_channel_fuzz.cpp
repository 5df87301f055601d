// The request thread receiving arbitrary request iqs: two sent requests wait
// for their replies, then iqs with fuzzed ids, types and payloads arrive
// (replies, pushes, unknown ids, payloads that do not unpack) and their
// headers are applied to a real user record. A payload starting with "P:" is
// read by the tests' readable packing, any other by the real one.
#include "../fuzz_fields.h"
#include "fakes/request_fakes.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace qv;
    const auto f = fuzz::fields(data, size, 5);
    test::RequestFixture fx;
    TUserInfo user("en");
    TUpdater updater;
    TStringArray admins;
    RequestWiring wiring = fx.wiring();
    wiring.unpack = [](std::string_view packed) {
        return packed.starts_with("P:") ? test::fakeUnpack(packed) : coreUnpack(packed);
    };
    wiring.applyHeaders = [&](const ReplyHeaders& h) { ApplyReplyHeaders(h, user, updater, admins, {}); };
    TRequest request(wiring);

    int results = 0;
    auto onResult = [&results](TReqStatus, const std::string&, const std::string&) { ++results; };
    request.AddRequest(1, onResult, "dlgs/a", "get", "*", {"p"}, [](std::string& body) { body += "!"; });
    request.AddRequest(2, onResult, "mwnd/qv", "send", "", {});
    request.SyncStep();
    if (request.sentRequests().size() != 2)
        std::abort();
    // Replies for 100 and 101 exist; each may be answered at most once.
    request.XmppReqOn(std::string(f[0]), "svc", std::string(f[2]), std::string(f[1]));
    request.XmppReqOn(std::string(f[3]), "svc", std::string(f[4]), "result");
    if (results + request.sentRequests().size() != 2 + 2) // a send report each, then reply or still waiting
        std::abort();
    return 0;
}
