// What the table's chat reaches of the application through its table: the
// signed-in user, display names, friends and the service's web pages.
#include "games/table/tgam_interf.h"

#include "core/funcs_lang.h"
#include "core/funcs_text.h"
#include "core/log.h"
#include "core/userinfo.h"
#include "scripthost/api/script_services.h"

namespace qv {

TUserInfo* TTableGameInterf::signedInUser()
{
    // Without services or a user from them, ownRecord() is called to fill m_ownFallback, and that
    // object, owned here, is returned.
    if (TUserInfo* user = m_ctx.services ? m_ctx.services->user() : nullptr)
        return user;
    ownRecord(); // makes the stand-in
    return m_ownFallback.get();
}

std::string TTableGameInterf::displayName(const TUserInfo& user) const
{
    TConfigManager* app = m_ctx.services ? m_ctx.services->appConfig() : nullptr;
    TLang* lang = m_ctx.services ? m_ctx.services->language() : nullptr;
    // Both the application settings and the language are needed for the configured name form. If
    // composing throws, the plain form below is used.
    if (app && lang) {
        try {
            return ComposeUserName(user.NickName, user.FirstName, user.LastName, user.name, *app, *lang);
        } catch (const std::exception& e) {
            // The settings are not registered yet: names as they are.
            writeLog(std::string("A display name without the settings: ") + e.what());
        }
    }
    // The overload with false composes the name without the settings.
    return ComposeUserName(user.NickName, user.FirstName, user.LastName, user.name, false);
}

std::string TTableGameInterf::languageCode() const
{
    TLang* lang = m_ctx.services ? m_ctx.services->language() : nullptr;
    // Without a language service the code is "en".
    return lang ? lang->Code : std::string("en");
}

bool TTableGameInterf::friendExists(const std::string& name) const
{
    IScriptSession* s = scriptSession();
    // Without a script session no friend exists.
    return s && s->friendExists(name);
}

void TTableGameInterf::queueFriend(const std::string& entry)
{
    if (TRequest* r = requests())
        r->QueueFriend(entry);
}

std::string TTableGameInterf::webAddress() const
{
    const std::string host = m_ctx.services ? m_ctx.services->webHost() : std::string();
    return host.empty() ? std::string() : "https://" + host;
}

void TTableGameInterf::openServicePage(const std::string& url)
{
    // Without services the page is not opened, and the two getters below return null.
    if (m_ctx.services)
        m_ctx.services->openUrl(*this, url);
}

TAudioRecorder* TTableGameInterf::recorder() const
{
    return m_ctx.services ? m_ctx.services->recorder() : nullptr;
}

AudioOutput* TTableGameInterf::audioOutput() const
{
    return m_ctx.services ? m_ctx.services->audioOutput() : nullptr;
}

} // namespace qv
