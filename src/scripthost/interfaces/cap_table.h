// A table where the own user may sit: the invisibility cap, put on or taken
// off for the whole application, is asked of the own table user too, through
// its record's setter, so that the table may refuse it (a manager, a player of
// a running game).
#pragma once

namespace qv {

class ICapTable {
public:
    virtual ~ICapTable() = default;
    virtual void followInvisibilityCap(bool invisible) = 0;
};

} // namespace qv
