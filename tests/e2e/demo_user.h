// One demo user signed in with the project's XMPP client, speaking the request
// channel as qv's request thread does: packed request texts out, replies and
// pushes in.
#pragma once

#include "service/xmpp/service_settings.h"
#include "service/xmpp/uxmpp.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv::test {

class DemoUser {
public:
    DemoUser(const ServiceSettings& settings, const std::string& name, const std::string& password);

    // Signs in and waits for the roster; false with errors() telling why.
    bool signIn();
    void signOut();

    // Sends one request of the main interface's language and kind; the reply
    // body unpacked (header lines included), or nothing after the time-out.
    std::optional<std::string> request(const std::string& module, const std::string& action,
                                       const std::vector<std::string>& params, const std::string& hash = "*");
    // Waits for the next push; its text unpacked and unwrapped.
    std::optional<std::string> nextPush();
    // The pushes that arrived so far, oldest first, without waiting.
    std::vector<std::string> takePushes();

    // The friend's presence in this user's roster; offline when not listed.
    TXMPPPresence presenceOf(const std::string& friendAddress);

    const std::string& errors() const { return m_errors; }
    TXmpp& xmpp() { return *m_xmpp; }

private:
    struct Stanza {
        std::string id, type, text;
    };

    std::unique_ptr<TXmpp> m_xmpp;
    bool m_rosterLoaded = false;
    std::string m_errors;
    std::vector<Stanza> m_received;
};

} // namespace qv::test
