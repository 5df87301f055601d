#include "platform/single_instance.h"

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace qv {

namespace {

// A second start must not hang when the first instance stops reading.
constexpr int SendTimeoutSeconds = 2;

struct AbstractAddress {
    sockaddr_un addr {};
    socklen_t length = 0;
};

// Abstract names start with a zero byte and are not zero-terminated.
std::optional<AbstractAddress> abstractAddress(const std::string& name)
{
    AbstractAddress result;
    if (name.empty() || name.size() + 1 > sizeof(result.addr.sun_path))
        return std::nullopt;
    result.addr.sun_family = AF_UNIX;
    result.addr.sun_path[0] = '\0';
    std::memcpy(result.addr.sun_path + 1, name.data(), name.size());
    result.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return result;
}

int datagramSocket()
{
    return ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
}

} // namespace

std::string instanceSocketName()
{
    std::string base(InstanceSocketName);
    if (const char* overridden = std::getenv("QV_INSTANCE_NAME"); overridden && *overridden)
        base = overridden;
    return base + "." + std::to_string(::getuid());
}

std::string InstanceMessage(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return "s";
    std::string message;
    for (const auto& argument : arguments)
        message += '"' + argument + "\" ";
    return message;
}

SingleInstance::SingleInstance(std::string name)
    : m_name(std::move(name))
{
}

SingleInstance::~SingleInstance()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

SingleInstance::BindResult SingleInstance::bindName()
{
    const auto address = abstractAddress(m_name);
    if (!address)
        return BindResult::Error;
    const int fd = datagramSocket();
    if (fd < 0)
        return BindResult::Error;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address->addr), address->length) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EADDRINUSE ? BindResult::InUse : BindResult::Error;
    }
    // The kernel then attaches the sender's credentials to every datagram.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
    m_fd = fd;
    return BindResult::Bound;
}

SingleInstance::SendResult SingleInstance::sendTo(std::string_view message) const
{
    const auto address = abstractAddress(m_name);
    if (!address)
        return SendResult::Error;
    const int fd = datagramSocket();
    if (fd < 0)
        return SendResult::Error;
    const timeval timeout { SendTimeoutSeconds, 0 };
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    ssize_t sent;
    do {
        sent = ::sendto(fd, message.data(), message.size(), MSG_NOSIGNAL,
                        reinterpret_cast<const sockaddr*>(&address->addr), address->length);
    } while (sent < 0 && errno == EINTR);
    const int error = errno;
    ::close(fd);
    if (sent >= 0)
        return SendResult::Sent;
    return error == ECONNREFUSED || error == ENOENT ? SendResult::NoListener : SendResult::Error;
}

SingleInstance::Role SingleInstance::claimOrHandOver(std::string_view message)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        switch (bindName()) {
        case BindResult::Bound:
            return Role::First;
        case BindResult::Error:
            return Role::Failed;
        case BindResult::InUse:
            break;
        }
        // Only a holder that vanished in between is worth a second claim; any
        // other failure to hand over still ends this start.
        if (sendTo(message) != SendResult::NoListener)
            return Role::Second;
    }
    return Role::Second;
}

std::optional<std::string> SingleInstance::readMessage()
{
    if (m_fd < 0)
        return std::nullopt;
    for (;;) {
        // Peek with MSG_TRUNC for the datagram's real length, then read it whole.
        char probe;
        ssize_t length;
        do {
            length = ::recv(m_fd, &probe, 1, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
        } while (length < 0 && errno == EINTR);
        if (length < 0)
            return std::nullopt;

        std::string data(static_cast<std::size_t>(length), '\0');
        iovec io { data.data(), data.size() };
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        msghdr header {};
        header.msg_iov = &io;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof control;
        ssize_t received;
        do {
            received = ::recvmsg(m_fd, &header, MSG_DONTWAIT);
        } while (received < 0 && errno == EINTR);
        if (received < 0)
            return std::nullopt;
        data.resize(static_cast<std::size_t>(received));

        bool fromThisUser = false;
        for (cmsghdr* c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS) {
                ucred credentials;
                std::memcpy(&credentials, CMSG_DATA(c), sizeof credentials);
                fromThisUser = credentials.uid == ::getuid();
            }
        }
        if (fromThisUser)
            return data;
    }
}

int SingleInstance::drain()
{
    int count = 0;
    while (readMessage())
        ++count;
    return count;
}

} // namespace qv
