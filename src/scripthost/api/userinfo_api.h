// The class TUserInfo: the signed-in user's record (self.Me) and, in table
// games, the players' records.
#pragma once

#include "engine/value/object.h"
#include "scripthost/api/api_registrar.h"

#include <memory>

namespace qv {

class TUserInfo;

class UserInfoApi {
public:
    explicit UserInfoApi(TUserInfo* me);
    void bind(ApiBindings& bindings) const;
    // The signed-in user's record; nil without one.
    engine::Variant meValue() const;

private:
    std::unique_ptr<engine::ObjectAnchor> m_me;
};

} // namespace qv
