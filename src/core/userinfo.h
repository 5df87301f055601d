// A user's record: identity, names, gender, rating units, role and the flags that
// decide how the user is shown at game tables. The signed-in user's record is
// filled from reply headers; table games ship records between clients as
// UserRecordText (base64 of a fixed little-endian binary record). Main thread only.
#pragma once

#include "core/lang.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr std::uint8_t ROLE_USER = 1;
inline constexpr std::uint8_t ROLE_MODER = 2;
inline constexpr std::uint8_t ROLE_ADMIN = 3;
inline constexpr std::uint8_t ROLE_DEVEL = 4;

class TUserInfo {
public:
    using TNotifyEvent = std::function<void(TUserInfo& sender)>;
    using TRunitsChangeEvent =
        std::function<void(TUserInfo& sender, std::int32_t newValue, std::int32_t delta, bool announce)>;
    using TVetoEvent = std::function<void(TUserInfo& sender, bool& allow)>;

    explicit TUserInfo(std::string langCode);

    std::string name;
    std::string ml;
    std::string bd;
    std::string NickName;
    std::string FirstName;
    std::string LastName;
    std::string ct;
    std::string ip;
    std::uint8_t Role = 0;
    std::uint8_t ad = 0;
    TGender Gender = g_male;
    std::string LangCode;
    std::string PlatformText;
    std::int16_t qv = 0;        // -1 hides administrators from this user's friends list
    std::uint64_t reserved = 0; // a date-time slot nothing sets; shipped as held
    std::uint32_t ID = 0;
    std::uint32_t in = 0;
    bool aa = false;
    bool su = false;
    bool tt = false;
    bool dv = false;
    bool na = false;
    std::vector<std::string> cg;

    TNotifyEvent OnChanged;
    TRunitsChangeEvent OnRunitsChange;
    TVetoEvent OnViewerOnlyChanging;
    TVetoEvent OnInvisibleChanging;
    TNotifyEvent OnChatEnabledChanged;
    TNotifyEvent OnAwayChanged;

    std::int32_t Runits() const { return m_runits; }
    bool LoggedIn() const { return m_loggedIn; }
    bool Invisible() const { return m_invisible; }
    bool ViewerOnly() const { return m_viewerOnly; }
    bool ChatEnabled() const { return m_chatEnabled; }
    bool Away() const { return m_away; }

    // Every field to its empty value, without events; LangCode and PlatformText stay.
    void Clear();
    void UpdateRunits(std::int32_t value, bool announce);
    void SetInvisible(bool value);
    void SetViewerOnly(bool value);
    void SetInvisibleSilent(bool value) { m_invisible = value; }
    void SetLoggedIn(bool value);
    void SetAway(bool value);
    void SetChatEnabled(bool value);

    std::string SaveToString() const;
    // Reads a UserRecordText. A text that is not a complete record is refused whole:
    // false, and the record is left as it was.
    bool LoadFromString(std::string_view text);

private:
    void changed();
    bool vetoedChange(bool& field, bool value, const TVetoEvent& veto);

    std::int32_t m_runits = 0;
    bool m_loggedIn = false;
    bool m_invisible = false;
    bool m_viewerOnly = true;
    bool m_chatEnabled = true;
    bool m_away = false;
};

} // namespace qv
