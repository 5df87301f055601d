/*
 * Decides whether the user may turn invisible and carries out the change with sound, speech and
 * the InvisibilityCapPorts callbacks. UserInvisibleChanging runs while the user record holds the
 * requested value. A user below moderator role who asks to put the cap on is refused and offered
 * it in a yes/no message; the answer comes back to CapInvisibleResult. Other users putting it on
 * go through ApplyInvisibilityCap. When the cap goes on, announce also sends the cap request, and
 * CapWearResult takes the cap off again unless the service replied "ok".
 */
#include "app/invisibility_cap.h"

#include "core/funcs_text.h"
#include "core/userinfo.h"

namespace qv {

namespace {

constexpr int NeuterForm = 2;

std::string replaceFirst(std::string text, std::string_view what, const std::string& with)
{
    if (const auto at = text.find(what); at != std::string::npos)
        text.replace(at, what.size(), with);
    return text;
}

} // namespace

InvisibilityCap::InvisibilityCap(TUserInfo& user, const LangSource& lang, SoundPlayer& sounds, SpeechOutput& speech,
                                 InvisibilityCapPorts ports)
    : m_user(user)
    , m_lang(lang)
    , m_sounds(sounds)
    , m_speech(speech)
    , m_ports(std::move(ports))
{ }

bool InvisibilityCap::mayWear() const
{
    // A plain user needs at least Price runits; any role above ROLE_USER passes without them.
    return m_user.Runits() >= Price || m_user.Role > ROLE_USER;
}

void InvisibilityCap::UserInvisibleChanging(bool& allow)
{
    const bool putOn = m_user.Invisible();
    if (putOn && m_user.Role < ROLE_MODER) {
        allow = false;
        const std::string price = m_lang.getNumDecl("_app_runits_of", 0, Price);
        m_ports.queueMessage(
            replaceFirst(m_lang.get("_app_cap_invisible_info"), "%s", price),
            {m_lang.get("_app_yes"), m_lang.get("_app_no")}, [this](int button) { CapInvisibleResult(button); },
            mtQuestion);
        return;
    }
    // Taking the cap off skips the price check; it is only announced when the user could wear the
    // cap.
    allow = putOn ? ApplyInvisibilityCap(false) : true;
    if (!putOn && mayWear())
        announce();
    if (allow && m_ports.resendPresence)
        m_ports.resendPresence();
}

void InvisibilityCap::CapInvisibleResult(int button)
{
    if (button != 0 || !ApplyInvisibilityCap(true))
        return;
    if (m_ports.resendPresence)
        m_ports.resendPresence();
}

bool InvisibilityCap::ApplyInvisibilityCap(bool force)
{
    if (!mayWear()) {
        m_ports.queueMessage(replaceFirst(m_lang.get("_app_error_not_enough_runits"), "%s",
                                          m_lang.getNumDecl("_app_runits_of", 0, Price)),
                             {m_lang.get("_app_close")}, nullptr, mtError);
        return false;
    }
    if (force)
        m_user.SetInvisibleSilent(true);
    announce();
    return true;
}

void InvisibilityCap::CapWearResult(TReqStatus status, const std::string& reply)
{
    if (status == TReqStatus::rsSend)
        return;
    if (status == TReqStatus::rsReply && Trim(reply) == "ok")
        return;
    if (m_user.Invisible())
        m_user.SetInvisible(false);
}

void InvisibilityCap::announce()
{
    const bool on = m_user.Invisible();
    m_sounds.play(on ? "cap_on.ogg" : "cap_off.ogg");
    m_speech.speak(m_lang.get("_app_you") + " "
                       + m_lang.getForm(on ? "_app_cap_invisible_on" : "_app_cap_invisible_off", NeuterForm) + "…",
                   false);
    if (on && m_ports.requestCap)
        m_ports.requestCap();
    if (m_ports.updateTitle)
        m_ports.updateTitle();
    if (m_ports.followAtTables)
        m_ports.followAtTables(on);
    if (m_user.Role > ROLE_USER && m_ports.storeState)
        m_ports.storeState(on);
}

} // namespace qv
