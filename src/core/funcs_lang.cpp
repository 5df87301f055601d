/*
 * Turns presence, role and subscription codes into texts from the given TLang, and decides whether
 * Cyrillic is shown in Latin letters. Each code function has one key that catches every code it
 * does not list. TranslitWanted combines the application setting with the language code. The two
 * wrappers below pass its answer to the setting-free TranslitText and ComposeUserName.
 */
#include "core/funcs_lang.h"

#include "core/funcs_text.h"
#include "core/init_params.h"

namespace qv {

std::string PresenceToText(int code, const TLang& lang)
{
    switch (code) {
    case 1:
        return lang.get("_app_userstatus_away");
    case 2:
        return lang.get("_app_userstatus_online");
    case 3:
        return lang.get("_app_userstatus_wait");
    case 4:
        return lang.get("_app_userstatus_play");
    case 5:
        return lang.get("_app_userstatus_onsite");
    // Zero, negative codes and every code above 5 all show as offline.
    default:
        return lang.get("_app_userstatus_offline");
    }
}

std::string RoleToText(int role, const TLang& lang)
{
    switch (role) {
    case 2:
        return lang.get("_app_userrole_moder");
    case 3:
        return lang.get("_app_userrole_admin");
    case 4:
        return lang.get("_app_userrole_manager");
    default:
        return lang.get("_app_userrole_user");
    }
}

std::string SubscriptionToText(int code, const TLang& lang)
{
    switch (code) {
    case 1:
        return lang.get("_app_subscribe_to");
    case 2:
        return lang.get("_app_subscribe_from");
    case 4:
        return lang.get("_app_subscribe_remove");
    // Code 3 is not listed, so it lands here along with 0 and every other value.
    default:
        return lang.get("_app_subscribe_noAuthd");
    }
}

bool TranslitWanted(TConfigManager& app, const TLang& lang)
{
    // The language code decides, not the language's place in the list.
    const TConfigValue& wanted = app.Sections(InitSectionName).GetParam("translit_cyrillic");
    // The setting is read before the language is checked, so an unregistered "init" interface
    // raises EConfigError even for Russian.
    return std::get<bool>(CoerceConfigValue(cpBool, wanted)) && lang.Code != "ru";
}

std::string TranslitRus2Lat(std::string_view s, TConfigManager& app, const TLang& lang)
{
    return TranslitWanted(app, lang) ? TranslitText(s) : std::string(s);
}

std::string ComposeUserName(std::string_view nick, std::string_view first, std::string_view last,
                            std::string_view defaultName, TConfigManager& app, const TLang& lang)
{
    return ComposeUserName(nick, first, last, defaultName, TranslitWanted(app, lang));
}

} // namespace qv
