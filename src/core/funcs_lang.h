// Helpers that need the language strings or the application configuration: display
// texts of presence, role and subscription codes, and Cyrillic transliteration as
// the user chose it.
#pragma once

#include "core/config_manager.h"
#include "core/lang.h"

#include <string>
#include <string_view>

namespace qv {

// 1 away, 2 online, 3 waiting, 4 playing, 5 on the website, else offline.
std::string PresenceToText(int code, const TLang& lang);
// 2 moderator, 3 administrator, 4 manager, else user.
std::string RoleToText(int role, const TLang& lang);
// 1 to, 2 from, 4 removed, else not authorised.
std::string SubscriptionToText(int code, const TLang& lang);

// True when "init"/"translit_cyrillic" is set and the language is not Russian.
// Reading the setting before the "init" interface registered it raises EConfigError.
bool TranslitWanted(TConfigManager& app, const TLang& lang);
std::string TranslitRus2Lat(std::string_view s, TConfigManager& app, const TLang& lang);
// The display name of a user, transliterated when TranslitWanted.
std::string ComposeUserName(std::string_view nick, std::string_view first, std::string_view last,
                            std::string_view defaultName, TConfigManager& app, const TLang& lang);

} // namespace qv
