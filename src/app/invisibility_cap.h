// The invisibility cap: the veto on the user record's invisibility, the offer
// to buy the cap, and putting it on or taking it off with its sound, speech
// and request. The cap's price is checked before the user is marked
// invisible; the presence goes out again only when the change took place;
// taking the cap off is always allowed.
#pragma once

#include "app/app_ports.h"
#include "app/message_types.h"
#include "service/request/request.h"

#include <functional>
#include <string>
#include <vector>

namespace qv {

class TUserInfo;

struct InvisibilityCapPorts {
    // Queues a message box of the main interface.
    std::function<void(const std::string& text, std::vector<std::string> buttons, MessageResult result,
                       TMessageType type)>
        queueMessage;
    // The request "invcapwear" of the main interface.
    std::function<void()> requestCap;
    std::function<void()> resendPresence;
    std::function<void()> updateTitle;
    // Every open table where the own user sits follows the cap.
    std::function<void(bool invisible)> followAtTables;
    // Keeps the state in init/"invisible" and saves the configuration.
    std::function<void(bool invisible)> storeState;
};

class InvisibilityCap {
public:
    // Runits a plain user needs to wear the cap.
    static constexpr int Price = 100;

    InvisibilityCap(TUserInfo& user, const LangSource& lang, SoundPlayer& sounds, SpeechOutput& speech,
                    InvisibilityCapPorts ports);

    // The user record's OnInvisibleChanging: the record holds the requested value.
    void UserInvisibleChanging(bool& allow);
    // The answer to the offer: the first button buys the cap.
    void CapInvisibleResult(int button);
    // Applies the user's state (force: put the cap on first); false, with a
    // message, when the user cannot wear it.
    bool ApplyInvisibilityCap(bool force);
    // The service's answer to "invcapwear": unless it says "ok", the cap comes
    // off again, so the user's state follows the service.
    void CapWearResult(TReqStatus status, const std::string& reply);

private:
    bool mayWear() const;
    void announce();

    TUserInfo& m_user;
    const LangSource& m_lang;
    SoundPlayer& m_sounds;
    SpeechOutput& m_speech;
    InvisibilityCapPorts m_ports;
};

} // namespace qv
