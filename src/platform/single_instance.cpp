/*
 * Keeps one qv per user with a Unix datagram socket at a per-user path. claimOrHandOver, under a
 * file lock, tries to bind the path; when it is taken, handOver sends the message from a
 * kernel-named socket and waits for the "qv" answer, and a path with no listener is removed and
 * bound again. The first instance then reads datagrams with readMessage, which keeps those whose
 * kernel-attached credentials show this user and answers each sender. The destructor closes the
 * socket and unlinks the path only if the inode is still the one it bound.
 */
#include "platform/single_instance.h"

#include "platform/folders.h"
#include "platform/wait_readable.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace qv {

namespace {

// A second start must not hang when the first instance stops reading.
constexpr int SendTimeoutSeconds = 2;

// A socket address together with the exact length that bind and sendto must be given.
struct PathAddress {
    sockaddr_un addr{};
    socklen_t length = 0;
};

std::optional<PathAddress> pathAddress(const std::string& path)
{
    PathAddress result;
    // Room for the terminating NUL is required; the zero-initialised address provides it, and the
    // length counts it.
    if (path.empty() || path.size() + 1 > sizeof(result.addr.sun_path))
        return std::nullopt;
    result.addr.sun_family = AF_UNIX;
    std::memcpy(result.addr.sun_path, path.data(), path.size());
    result.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return result;
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    { }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

int datagramSocket()
{
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
        // The kernel then attaches the sender's credentials to every datagram.
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
    }
    return fd;
}

// One datagram with its sender's address and user; nothing when none waits
// (or, with `waitMs`, none came in time).
struct Datagram {
    std::string data;
    sockaddr_un sender{};
    socklen_t senderLength = 0;
    bool fromThisUser = false;
};

// Returns nothing when no datagram waits (the socket is never blocked on) or when reading fails;
// EINTR is retried.
std::optional<Datagram> receive(int fd)
{
    // Peek with MSG_TRUNC for the datagram's real length, then read it whole.
    char probe;
    ssize_t length;
    do {
        // With MSG_TRUNC the kernel reports the datagram's full length even though only one byte
        // is peeked, so the buffer can be sized exactly.
        length = ::recv(fd, &probe, 1, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
    } while (length < 0 && errno == EINTR);
    if (length < 0)
        return std::nullopt;

    Datagram result;
    result.data.assign(static_cast<std::size_t>(length), '\0');
    iovec io{result.data.data(), result.data.size()};
    // Room for exactly one credentials message, the only one SO_PASSCRED adds.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    msghdr header{};
    header.msg_name = &result.sender;
    header.msg_namelen = sizeof result.sender;
    header.msg_iov = &io;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    ssize_t received;
    do {
        received = ::recvmsg(fd, &header, MSG_DONTWAIT);
    } while (received < 0 && errno == EINTR);
    if (received < 0)
        return std::nullopt;
    result.data.resize(static_cast<std::size_t>(received));
    result.senderLength = header.msg_namelen;
    for (cmsghdr* c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS) {
            ucred credentials;
            std::memcpy(&credentials, CMSG_DATA(c), sizeof credentials);
            // Stays false when no credentials arrived, so such a datagram is treated as coming
            // from another user.
            result.fromThisUser = credentials.uid == ::getuid();
        }
    }
    return result;
}

std::optional<ino_t> inodeOf(const std::string& path)
{
    struct stat info { };
    if (::lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    return info.st_ino;
}

// Claims of several starts must not overlap: otherwise one could remove the
// socket another has just bound in place of a stale one.
class ClaimLock {
public:
    // The lock file sits next to the socket as "<path>.lock"; the lock is held from construction
    // until destruction.
    explicit ClaimLock(const std::string& socketPath)
        : m_fd(::open((socketPath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (m_fd.get() >= 0) {
            // Waits for the lock, retrying only when a signal interrupts the wait.
            while (::flock(m_fd.get(), LOCK_EX) != 0 && errno == EINTR) { }
        }
    }

private:
    Descriptor m_fd;
};

std::string errorText(int error)
{
    return std::strerror(error);
}

} // namespace

std::string instanceNameOverride()
{
    const char* overridden = std::getenv("QV_INSTANCE_NAME");
    return overridden ? std::string(overridden) : std::string();
}

InstanceSocketPath instanceSocketPath()
{
    std::string name = instanceNameOverride();
    if (name.empty())
        name = InstanceSocketName;
    std::string base = systemTempDir();
    // XDG_RUNTIME_DIR is used only when it is an absolute path; otherwise the temporary folder
    // stays the base.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        base = runtime;
    // E.g. uid 1000 with XDG_RUNTIME_DIR "/run/user/1000" gives the folder
    // "/run/user/1000/qv-1000".
    const std::string folder = base + "/qv-" + std::to_string(::getuid());
    if (ensurePrivateDir(folder) != PrivateDirResult::Ready)
        return {{}, "the folder " + folder + " cannot be made private to this user"};
    return {folder + "/" + name, {}};
}

std::string InstanceMessage(const std::vector<std::string>& arguments)
{
    // Example: no arguments give "s"; the arguments a b and c give "\"a b\" \"c\" ", ending in one
    // blank.
    if (arguments.empty())
        return "s";
    std::string message;
    for (const auto& argument : arguments)
        message += '"' + argument + "\" ";
    return message;
}

SingleInstance::SingleInstance(std::string path, std::chrono::milliseconds answerWait)
    : m_path(std::move(path))
    , m_answerWait(answerWait)
{ }

SingleInstance::~SingleInstance()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    // A later start may have replaced the file; only our own is removed.
    if (inodeOf(m_path) == m_boundInode)
        ::unlink(m_path.c_str());
}

SingleInstance::BindResult SingleInstance::bindName()
{
    const auto address = pathAddress(m_path);
    if (!address) {
        m_problem = "the single-instance socket path is unusable: \"" + m_path + "\"";
        return BindResult::Error;
    }
    Descriptor fd(datagramSocket());
    if (fd.get() < 0) {
        m_problem = "no socket for the single-instance check: " + errorText(errno);
        return BindResult::Error;
    }
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address->addr), address->length) != 0) {
        const int error = errno;
        if (error == EADDRINUSE)
            return BindResult::InUse;
        m_problem = "the single-instance socket " + m_path + " cannot be made: " + errorText(error);
        return BindResult::Error;
    }
    // The inode is recorded so the destructor can tell this socket file from one that a later
    // start put in its place.
    m_boundInode = inodeOf(m_path).value_or(0);
    // The descriptor leaves the guard only after a successful bind; on every earlier return it is
    // closed.
    m_fd = fd.release();
    return BindResult::Bound;
}

SingleInstance::SendResult SingleInstance::handOver(std::string_view message)
{
    const auto address = pathAddress(m_path);
    Descriptor fd(datagramSocket());
    // An address of its own (chosen by the kernel) lets the holder answer.
    const sockaddr_un any{AF_UNIX, {}};
    // A length of just the family field makes the kernel pick an address for this socket.
    if (fd.get() < 0 || ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&any), sizeof(sa_family_t)) != 0) {
        m_problem = "no socket to reach the running instance: " + errorText(errno);
        return SendResult::Error;
    }
    const timeval timeout{SendTimeoutSeconds, 0};
    ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    ssize_t sent;
    do {
        sent = ::sendto(fd.get(), message.data(), message.size(), MSG_NOSIGNAL,
                        reinterpret_cast<const sockaddr*>(&address->addr), address->length);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) {
        const int error = errno;
        // Both mean no one holds the name: the file is missing or nothing is bound behind it.
        if (error == ECONNREFUSED || error == ENOENT)
            return SendResult::NoListener;
        m_problem = "the holder of " + m_path + " takes no message: " + errorText(error);
        return SendResult::Unanswered;
    }
    const auto deadline = std::chrono::steady_clock::now() + m_answerWait;
    // Datagrams that are not the expected answer from this user are skipped, and waiting goes on
    // until the deadline.
    while (waitReadable(fd.get(), deadline)) {
        const auto answer = receive(fd.get());
        if (answer && answer->fromThisUser && answer->data == InstanceAnswer)
            return SendResult::Answered;
    }
    m_problem = "the holder of " + m_path + " does not answer as qv";
    return SendResult::Unanswered;
}

// Keeps a problem already set by bindName or handOver when no new one is given.
SingleInstance::Role SingleInstance::fail(Role role, std::string problem)
{
    if (!problem.empty())
        m_problem = std::move(problem);
    return role;
}

SingleInstance::Role SingleInstance::claimOrHandOver(std::string_view message)
{
    // Checked before taking the lock so that an unusable path creates no lock file.
    if (!pathAddress(m_path))
        return fail(Role::Failed, "the single-instance socket path is unusable: \"" + m_path + "\"");
    const ClaimLock lock(m_path);
    // Two rounds: the first may find a stale file and remove it, the second binds in its place; a
    // second stale result ends in Failed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        switch (bindName()) {
        case BindResult::Bound:
            return Role::First;
        case BindResult::Error:
            return Role::Failed;
        case BindResult::InUse:
            break;
        }
        switch (handOver(message)) {
        case SendResult::Answered:
            return Role::Second;
        case SendResult::Unanswered:
            return Role::Unanswered;
        case SendResult::Error:
            return Role::Failed;
        case SendResult::NoListener:
            // Left by an instance that ended without removing it.
            ::unlink(m_path.c_str());
            break;
        }
    }
    return fail(Role::Failed, "the single-instance socket " + m_path + " cannot be claimed");
}

// Loops past datagrams from other users, so one call returns this user's next message or nothing.
std::optional<std::string> SingleInstance::readMessage()
{
    if (m_fd < 0)
        return std::nullopt;
    for (;;) {
        auto datagram = receive(m_fd);
        if (!datagram)
            return std::nullopt;
        if (!datagram->fromThisUser)
            continue;
        // The sender waits for proof that a qv took its message.
        if (datagram->senderLength > offsetof(sockaddr_un, sun_path)) {
            ::sendto(m_fd, InstanceAnswer.data(), InstanceAnswer.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                     reinterpret_cast<const sockaddr*>(&datagram->sender), datagram->senderLength);
        }
        return std::move(datagram->data);
    }
}

// Each readMessage also answers its sender, so drained senders do not wait until their deadline.
int SingleInstance::drain()
{
    int count = 0;
    while (readMessage())
        ++count;
    return count;
}

} // namespace qv
