// One running qv per user. The first start binds a Unix datagram socket in a
// folder only this user can enter; a later start finds the name taken, sends one
// datagram to the running instance and waits for its short answer before it ends.
// Datagrams queue in the kernel like messages in a mailbox. A socket file left by
// a killed instance refuses datagrams and is replaced by the next start; a holder
// that does not answer as qv never silences a start: the caller is told and starts.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace qv {

// The base name of the socket.
inline constexpr std::string_view InstanceSocketName = "NuvikRudavKrastelPavoDormanich";

// What the running instance answers to every message of this user.
inline constexpr std::string_view InstanceAnswer = "qv";

// Where the socket lives, or why no place could be had.
struct InstanceSocketPath {
    std::string path;    // empty when none
    std::string problem; // says why when `path` is empty
};

// The socket's path: the folder "qv-<uid>" (mode 0700, owned by the user) in
// $XDG_RUNTIME_DIR, or in the temporary folder when that is not set, then the
// base name. The environment variable QV_INSTANCE_NAME replaces the base name
// (tests run several independent instances side by side).
InstanceSocketPath instanceSocketPath();

// QV_INSTANCE_NAME, or "" for the default instance.
std::string instanceNameOverride();

// The datagram a second start sends: "s" without arguments; otherwise every
// argument between double quotes followed by one blank.
std::string InstanceMessage(const std::vector<std::string>& arguments);

class SingleInstance {
public:
    enum class Role {
        First,      // this process holds the name and receives the messages
        Second,     // a running qv took the message and answered
        Unanswered, // the name is held by something that did not answer as qv
        Failed,     // the socket could not be made
    };

    // Long enough for a running instance whose main thread is busy for a moment.
    static constexpr std::chrono::milliseconds DefaultAnswerWait{5000};

    explicit SingleInstance(std::string path, std::chrono::milliseconds answerWait = DefaultAnswerWait);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Claims the name; when it is taken, sends `message` to its holder and waits
    // for the answer. A socket file whose holder is gone is removed and the claim
    // is made again.
    Role claimOrHandOver(std::string_view message);

    // For Unanswered and Failed: what went wrong, in a sentence.
    const std::string& problem() const { return m_problem; }

    // The receiving socket of the first instance (non-blocking), or -1.
    int fd() const { return m_fd; }

    // The next waiting message of this user (answered on the way), or nothing when
    // none waits. Datagrams from other users are read and dropped.
    std::optional<std::string> readMessage();

    // Reads and discards every waiting message; returns how many there were.
    int drain();

private:
    enum class BindResult {
        Bound,
        InUse,
        Error
    };
    BindResult bindName();
    enum class SendResult {
        Answered,
        NoListener,
        Unanswered,
        Error
    };
    SendResult handOver(std::string_view message);
    Role fail(Role role, std::string problem);

    std::string m_path;
    std::chrono::milliseconds m_answerWait;
    std::string m_problem;
    int m_fd = -1;
    ino_t m_boundInode = 0;
};

} // namespace qv
