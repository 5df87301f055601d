// The drawing surfaces of interfaces with a board or cards: TSurface (the
// base of the board and the card table, which scripts create through their
// own classes) and TSurfaceAnimation. The classes built on a surface reach
// these members through their ancestor, so their own bindings add only
// what is new.
#pragma once

#include "scripthost/api/api_registrar.h"

namespace qv {

class SurfaceApi {
public:
    void bind(ApiBindings& bindings) const;
};

} // namespace qv
