/*
 * Binds the members of the script class TUserInfo, which act on whichever record the call is made
 * on, and holds the anchor for the signed-in user's record that self.Me hands out. Numeric setters
 * check the script integer against the field's type and raise out_of_range instead of wrapping.
 * Text fields are copied as they are, and flags go through the record's own setters.
 */
#include "scripthost/api/userinfo_api.h"

#include "core/userinfo.h"
#include "scripthost/api/host_objects.h"

#include <limits>

namespace qv {

namespace {

using engine::HostCall;
using engine::Variant;

// Finds the record the member was called on, by the class name "TUserInfo".
TUserInfo& user(HostCall& c)
{
    return HostObjectRef<TUserInfo>(c.self, "TUserInfo");
}

template <typename T>
T ranged(const Variant& v, const char* what)
{
    // The check is done in 64 bits; e.g. for uint8_t, 255 passes, while 256 raises "Role out of
    // range: 256" and -1 also raises.
    const std::int64_t value = v.toInt();
    if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
        throw std::out_of_range(std::string(what) + " out of range: " + std::to_string(value));
    return static_cast<T>(value);
}

// A text field read and written as it is.
void text(ApiBindings& b, const char* name, std::string TUserInfo::*field)
{
    b.property(
        "TUserInfo", name, [field](HostCall& c) { return Variant(user(c).*field); },
        [field](HostCall& c) {
            user(c).*field = c.args[0].toString();
            return Variant();
        });
}

// A flag whose setter runs the record's own rules (events, vetoes).
void flag(ApiBindings& b, const char* name, bool (TUserInfo::*get)() const, void (TUserInfo::*set)(bool))
{
    b.property(
        "TUserInfo", name, [get](HostCall& c) { return Variant((user(c).*get)()); },
        [set](HostCall& c) {
            (user(c).*set)(c.args[0].toBool());
            return Variant();
        });
}

} // namespace

UserInfoApi::UserInfoApi(TUserInfo* me)
    : m_me(me ? std::make_unique<engine::ObjectAnchor>(me, "TUserInfo") : nullptr)
{ }

Variant UserInfoApi::meValue() const
{
    return m_me ? m_me->value() : Variant::nil();
}

void UserInfoApi::bind(ApiBindings& b) const
{
    b.property(
        "TUserInfo", "ID", [](HostCall& c) { return Variant(user(c).ID); },
        [](HostCall& c) {
            user(c).ID = ranged<std::uint32_t>(c.args[0], "ID");
            return Variant();
        });
    text(b, "name", &TUserInfo::name);
    text(b, "NickName", &TUserInfo::NickName);
    text(b, "FirstName", &TUserInfo::FirstName);
    text(b, "LastName", &TUserInfo::LastName);
    b.property(
        "TUserInfo", "Gender", [](HostCall& c) { return Variant(static_cast<int>(user(c).Gender)); },
        [](HostCall& c) {
            // Gender is first checked as a byte and then against g_neuter, the highest value
            // accepted; any byte above g_neuter raises.
            const auto gender = ranged<std::uint8_t>(c.args[0], "Gender");
            if (gender > g_neuter)
                throw std::out_of_range("Gender out of range: " + std::to_string(gender));
            user(c).Gender = static_cast<TGender>(gender);
            return Variant();
        });
    // Runits and Away are read-only, because no setter is bound for them.
    b.property("TUserInfo", "Runits", [](HostCall& c) { return Variant(user(c).Runits()); });
    b.property(
        "TUserInfo", "Role", [](HostCall& c) { return Variant(static_cast<int>(user(c).Role)); },
        [](HostCall& c) {
            // Role takes any value that fits in a byte, with no further check.
            user(c).Role = ranged<std::uint8_t>(c.args[0], "Role");
            return Variant();
        });
    // These flags are written through SetViewerOnly, SetChatEnabled and SetInvisible, not directly
    // to the field.
    flag(b, "ViewerOnly", &TUserInfo::ViewerOnly, &TUserInfo::SetViewerOnly);
    flag(b, "ChatEnabled", &TUserInfo::ChatEnabled, &TUserInfo::SetChatEnabled);
    flag(b, "Invisible", &TUserInfo::Invisible, &TUserInfo::SetInvisible);
    b.property("TUserInfo", "Away", [](HostCall& c) { return Variant(user(c).Away()); });
}

} // namespace qv
