// A table the main interface re-checks when the user's runits change or a
// game ends: a user whose runits no longer cover a table's bet watches there.
#pragma once

#include <cstdint>
#include <optional>

namespace qv {

struct BetSeat {
    bool gameInProgress = false;  // started and not stopped
    std::int32_t bet = 0;         // the table's setting "bet"
    bool mayBecomeViewer = false; // the own user sits there, uncapped, not a viewer yet
};

class IBetTable {
public:
    virtual ~IBetTable() = default;
    // Nothing while the table has no game yet.
    virtual std::optional<BetSeat> betSeat() const = 0;
    virtual void becomeViewerForBet() = 0;
};

} // namespace qv
