// The friends list as scripts see it: TRoster, one friend. Scripts hold a
// friend by its address: every use looks the friend up again, so a friend
// who has left the list is a clean script error, never a dangling item.
#pragma once

#include "core/clock.h"
#include "engine/value/object.h"
#include "scripthost/api/api_registrar.h"

#include <map>
#include <memory>
#include <string>

namespace qv {

class IScriptSession;
class TRoster;

class RosterApi {
public:
    // The clock stamps presences that scripts set.
    explicit RosterApi(IScriptSession* session, const SteadyClock& clock = SteadyClock::system());
    ~RosterApi();
    RosterApi(const RosterApi&) = delete;
    RosterApi& operator=(const RosterApi&) = delete;

    void bind(ApiBindings& bindings);
    // The script's handle on a friend; nil for none.
    engine::Variant valueOf(const TRoster* item);
    // The friend selected in the main window's friends list, nil for none.
    engine::Variant selected();

private:
    struct Handle {
        explicit Handle(std::string address)
            : jid(std::move(address))
            , anchor(this, "TRoster")
        { }
        std::string jid;
        engine::ObjectAnchor anchor;
    };
    TRoster& itemOf(engine::HostCall& call) const;

    IScriptSession* m_session;
    const SteadyClock& m_clock;
    std::map<std::string, std::unique_ptr<Handle>> m_handles;
};

} // namespace qv
