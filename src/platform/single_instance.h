// One running qv per user. The first start binds an abstract-namespace Unix
// datagram socket; a later start finds the name taken, sends one datagram to the
// running instance and ends. Datagrams queue in the kernel like messages in a
// mailbox, and the name disappears with the process that holds it, so a killed
// instance leaves nothing behind that could block the next start.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The base name of the socket.
inline constexpr std::string_view InstanceSocketName = "NuvikRudavKrastelPavoDormanich";

// The socket name for this user: the abstract namespace is shared by every user of
// the machine, so the user id is part of the name; otherwise one user's qv would
// turn away everybody else's. The environment variable QV_INSTANCE_NAME replaces
// the base name (tests run several independent instances side by side).
std::string instanceSocketName();

// The datagram a second start sends: "s" without arguments; otherwise every
// argument between double quotes followed by one blank.
std::string InstanceMessage(const std::vector<std::string>& arguments);

class SingleInstance {
public:
    enum class Role {
        First,  // this process holds the name and receives the messages
        Second, // another process holds the name; the message was handed over
        Failed, // the socket could not be made for another reason
    };

    explicit SingleInstance(std::string name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Claims the name; when it is taken, sends `message` to its holder. A holder
    // that died between the two steps leaves the name free, so the claim is tried
    // once more before giving up.
    Role claimOrHandOver(std::string_view message);

    // The receiving socket of the first instance (non-blocking), or -1.
    int fd() const { return m_fd; }

    // The next waiting message of this user, or nothing when none waits.
    // Datagrams from other users are read and dropped on the way.
    std::optional<std::string> readMessage();

    // Reads and discards every waiting message; returns how many there were.
    int drain();

private:
    enum class BindResult { Bound, InUse, Error };
    BindResult bindName();
    enum class SendResult { Sent, NoListener, Error };
    SendResult sendTo(std::string_view message) const;
    std::string m_name;
    int m_fd = -1;
};

} // namespace qv
