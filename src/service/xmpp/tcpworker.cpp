/*
 * Runs TTCPClient's socket work on one thread. Commands go into a locked queue and an eventfd
 * wakes the thread, which idles until a Connect and then stays in runConnection for that
 * connection's life. There openSocket connects without blocking, Connection does reads, queued
 * writes and an optional OpenSSL handshake, and every poll also watches the eventfd so new
 * commands interrupt a wait. During a connection the abort lambda moves arriving commands into a
 * held list that is executed in order, and a Close or the stop flag ends the loop.
 */
#include "service/xmpp/tcpworker_p.h"

#include "core/log.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv::service_detail {

namespace {

// A 64 KiB stack buffer per read call; one read() still gathers up to the cap across several
// chunks.
constexpr std::size_t ReadChunk = 64 * 1024;
// A close flushes queued output for at most this long.
constexpr std::chrono::milliseconds CloseFlushLimit{2000};

// Produces the "number,strerror text" form the socket events carry.
std::string errnoText(int error)
{
    return std::to_string(error) + "," + std::strerror(error);
}

std::string openSslText()
{
    std::string text;
    // Drains this thread's whole OpenSSL error queue, so the next call starts empty; entries are
    // joined with "; ".
    while (unsigned long code = ERR_get_error()) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        if (!text.empty())
            text += "; ";
        text += buffer;
    }
    return text;
}

int msLeft(const SteadyClock& clock, SteadyClock::TimePoint deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock.now()).count();
    // Clamped at zero so a passed deadline makes poll return at once; a negative timeout would
    // wait forever.
    return left < 0 ? 0 : static_cast<int>(left);
}

struct SslCtxFree {
    void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};
struct SslFree {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
};

} // namespace

// One TCP connection (plain, then possibly TLS) on the worker thread.
class TcpWorker::Connection {
public:
    enum class Wait { Ready, Woken, TimedOut, Failed };

    // One read takes at most readCap bytes, so a server that never pauses
    // cannot grow one buffer without bound; the rest waits for the next read.
    Connection(int fd, int wakeFd, std::size_t readCap, const SteadyClock& clock)
        : m_fd(fd), m_wakeFd(wakeFd), m_readCap(std::max<std::size_t>(readCap, 1)), m_clock(clock)
    {
    }
    ~Connection()
    {
        // The SSL object is freed before the descriptor it uses is closed.
        m_ssl.reset();
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool tls() const { return m_ssl != nullptr; }
    bool hasOutput() const { return !m_out.empty(); }
    void queue(const std::string& data) { m_out += data; }

    // Waits until the socket is ready as asked, the wake-up descriptor fires or the deadline passes.
    Wait waitFor(short events, int timeoutMs)
    {
        // The eventfd is polled alongside the socket so a pushed command interrupts the wait.
        pollfd fds[2] = {{m_fd, events, 0}, {m_wakeFd, POLLIN, 0}};
        const int n = ::poll(fds, 2, timeoutMs);
        if (n < 0)
            return errno == EINTR ? Wait::Woken : Wait::Failed;
        if (n == 0)
            return Wait::TimedOut;
        // Socket readiness, including POLLERR or POLLHUP, wins over a wake-up when both fire.
        if (fds[0].revents)
            return Wait::Ready;
        return Wait::Woken;
    }

    short wantedEvents() const
    {
        short events = POLLIN;
        // Write interest is dropped while a TLS write waits for input, and added while a TLS read
        // needs to write.
        if ((!m_out.empty() && !m_writeWantsRead) || m_readWantsWrite)
            events |= POLLOUT;
        return events;
    }

    // Starts TLS; returns the empty text on success, else why it failed.
    // abort() is asked between waits; when it says so the handshake stops.
    std::string handshake(const TlsSettings& settings, SteadyClock::TimePoint deadline, const std::function<bool()>& abort)
    {
        std::unique_ptr<SSL_CTX, SslCtxFree> ctx(SSL_CTX_new(TLS_client_method()));
        if (!ctx)
            return "TLS setup failed: " + openSslText();
        // TLS 1.2 is the lowest version accepted; the default CA paths are trusted, plus
        // extraCaFile when given.
        SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION);
        SSL_CTX_set_default_verify_paths(ctx.get());
        if (!settings.extraCaFile.empty()
            && SSL_CTX_load_verify_locations(ctx.get(), settings.extraCaFile.c_str(), nullptr) != 1)
            return "cannot load the CA file " + settings.extraCaFile + ": " + openSslText();
        SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);

        std::unique_ptr<SSL, SslFree> ssl(SSL_new(ctx.get()));
        if (!ssl || SSL_set_fd(ssl.get(), m_fd) != 1)
            return "TLS setup failed: " + openSslText();
        // Partial writes let write() drain m_out piece by piece. The moving-buffer mode allows a
        // retry after WANT_WRITE with the data at a new address, since erase shifts it.
        SSL_set_mode(ssl.get(), SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        if (!settings.serverName.empty())
            SSL_set_tlsext_host_name(ssl.get(), settings.serverName.c_str());
        X509_VERIFY_PARAM* param = SSL_get0_param(ssl.get());
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        // Without at least one name no host check could be made, so the handshake is not
        // attempted.
        if (settings.verifyNames.empty())
            return "TLS setup failed: no server name to verify";
        for (std::size_t i = 0; i < settings.verifyNames.size(); ++i) {
            const std::string& name = settings.verifyNames[i];
            // The first name replaces any host already set and later ones are added, so the
            // certificate may match any of them.
            const int ok = i == 0 ? X509_VERIFY_PARAM_set1_host(param, name.c_str(), name.size())
                                  : X509_VERIFY_PARAM_add1_host(param, name.c_str(), name.size());
            if (ok != 1)
                return "TLS setup failed: bad server name " + name;
        }

        // Stale errors are cleared so SSL_get_error reflects only this handshake.
        ERR_clear_error();
        for (;;) {
            const int result = SSL_connect(ssl.get());
            if (result == 1)
                break;
            const int error = SSL_get_error(ssl.get(), result);
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
                return handshakeFailure(ssl.get(), error);
            // abort() also moves newly queued commands into the held list, so nothing pushed
            // during the handshake is lost.
            if (abort())
                return "TLS handshake aborted";
            // Waits in the direction OpenSSL asked for, with what remains of the one deadline
            // shared by all rounds.
            const Wait wait = waitFor(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, msLeft(m_clock, deadline));
            if (wait == Wait::TimedOut)
                return "TLS handshake timed out";
            if (wait == Wait::Failed)
                return "TLS handshake failed: " + errnoText(errno);
            if (wait == Wait::Woken && abort())
                return "TLS handshake aborted";
        }
        // Both become members only on success, so a failed handshake leaves the connection plain.
        m_ctx = std::move(ctx);
        m_ssl = std::move(ssl);
        return {};
    }

    enum class Io { Ok, Closed, Failed };

    // Reads what is there, up to the cap. Closed: the peer ended the connection.
    Io read(std::string& into, std::string& error)
    {
        char buffer[ReadChunk];
        // Reset on each call; it records whether this read stopped at the cap with data possibly
        // still waiting.
        m_capped = false;
        for (;;) {
            if (into.size() >= m_readCap) {
                m_capped = true;
                return Io::Ok;
            }
            // Example: with a 1 MiB cap and 1,000,000 bytes already read, at most 48,576 more are
            // asked for, below the 65,536-byte buffer.
            const int wanted = static_cast<int>(std::min(sizeof buffer, m_readCap - into.size()));
            if (m_ssl) {
                // Cleared before each SSL_read and set again only if this read must wait for the
                // socket to become writable.
                m_readWantsWrite = false;
                ERR_clear_error();
                const int n = SSL_read(m_ssl.get(), buffer, wanted);
                if (n > 0) {
                    into.append(buffer, static_cast<std::size_t>(n));
                    continue;
                }
                const int code = SSL_get_error(m_ssl.get(), n);
                if (code == SSL_ERROR_WANT_READ)
                    return Io::Ok;
                if (code == SSL_ERROR_WANT_WRITE) {
                    m_readWantsWrite = true;
                    return Io::Ok;
                }
                if (code == SSL_ERROR_ZERO_RETURN)
                    return Io::Closed;
                return sslFailure(code, error);
            }
            const ssize_t n = ::recv(m_fd, buffer, static_cast<std::size_t>(wanted), 0);
            if (n > 0) {
                into.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n == 0)
                return Io::Closed;
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return Io::Ok;
            error = errnoText(errno);
            return Io::Failed;
        }
    }

    // Input the last read left behind: past the cap, or already decrypted by
    // the TLS layer, where poll() would not wake for it.
    bool hasBufferedInput() const { return m_capped || (m_ssl && SSL_pending(m_ssl.get()) > 0); }

    Io write(std::string& error)
    {
        while (!m_out.empty()) {
            if (m_ssl) {
                m_writeWantsRead = false;
                ERR_clear_error();
                // At most 1 MiB per SSL_write, which also keeps the length within int.
                const int n = SSL_write(m_ssl.get(), m_out.data(), static_cast<int>(std::min<std::size_t>(m_out.size(), 1 << 20)));
                if (n > 0) {
                    m_out.erase(0, static_cast<std::size_t>(n));
                    continue;
                }
                const int code = SSL_get_error(m_ssl.get(), n);
                if (code == SSL_ERROR_WANT_WRITE)
                    return Io::Ok;
                if (code == SSL_ERROR_WANT_READ) {
                    m_writeWantsRead = true;
                    return Io::Ok;
                }
                return sslFailure(code, error);
            }
            // MSG_NOSIGNAL keeps a reset peer from raising SIGPIPE on this send.
            const ssize_t n = ::send(m_fd, m_out.data(), m_out.size(), MSG_NOSIGNAL);
            if (n >= 0) {
                m_out.erase(0, static_cast<std::size_t>(n));
                continue;
            }
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return Io::Ok;
            error = errnoText(errno);
            return Io::Failed;
        }
        return Io::Ok;
    }

    // Sends what is queued (bounded in time), then closes the TLS session.
    void finish()
    {
        // CloseFlushLimit bounds the flush so a stalled peer cannot hold the worker; output still
        // queued after it is dropped.
        const auto deadline = m_clock.now() + CloseFlushLimit;
        std::string ignored;
        while (!m_out.empty() && msLeft(m_clock, deadline) > 0) {
            if (write(ignored) != Io::Ok)
                break;
            // A timeout leaves through the deadline test on the next round; only a failed poll
            // stops it here.
            if (!m_out.empty() && waitFor(POLLOUT, msLeft(m_clock, deadline)) == Wait::Failed)
                break;
        }
        // Sends the TLS close notify once; the peer's reply is not waited for.
        if (m_ssl)
            SSL_shutdown(m_ssl.get());
    }

private:
    std::string handshakeFailure(SSL* ssl, int error)
    {
        // A failed certificate check gives the most specific text, so it replaces OpenSSL's queue
        // text.
        const long verify = SSL_get_verify_result(ssl);
        std::string text = openSslText();
        if (verify != X509_V_OK)
            text = std::string("certificate verification failed: ") + X509_verify_cert_error_string(verify);
        if (text.empty() && error == SSL_ERROR_SYSCALL)
            text = errno ? errnoText(errno) : "the server closed the connection during the TLS handshake";
        if (text.empty())
            text = "TLS handshake failed";
        return text;
    }

    Io sslFailure(int code, std::string& error)
    {
        if (code == SSL_ERROR_SYSCALL && errno != 0) {
            error = errnoText(errno);
        } else {
            const std::string detail = openSslText();
            // Other failures use 0 in the number field so the text keeps the "number,description"
            // shape.
            error = "0,TLS error" + (detail.empty() ? std::string() : ": " + detail);
            if (code == SSL_ERROR_SYSCALL && detail.empty())
                return Io::Closed; // the peer went away without a TLS close
        }
        return Io::Failed;
    }

    int m_fd;
    int m_wakeFd;
    std::size_t m_readCap;
    const SteadyClock& m_clock;
    std::unique_ptr<SSL_CTX, SslCtxFree> m_ctx;
    std::unique_ptr<SSL, SslFree> m_ssl;
    std::string m_out;
    bool m_readWantsWrite = false;
    bool m_writeWantsRead = false;
    bool m_capped = false;
};

TcpWorker::TcpWorker(TcpEvents events, const SteadyClock& clock) : m_events(std::move(events)), m_clock(clock)
{
    // Non-blocking so drainWake never stalls when nothing is pending; eventfd writes add to one
    // counter, so many wakes collapse into one read.
    m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // The thread starts only after the eventfd exists, since run() polls it at once.
    m_thread = std::thread([this] { run(); });
}

TcpWorker::~TcpWorker()
{
    // The stop flag is set before the wake so the thread sees it when poll returns; join then
    // waits for any connection loop to leave.
    m_stop = true;
    wake();
    if (m_thread.joinable())
        m_thread.join();
    // Closed only after the join, since the thread polls this descriptor.
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void TcpWorker::push(TcpCommand command)
{
    {
        std::lock_guard lock(m_lock);
        // The lock covers only the queue; the wake happens outside it.
        m_queue.push_back(std::move(command));
    }
    wake();
}

bool TcpWorker::take(TcpCommand& command)
{
    std::lock_guard lock(m_lock);
    if (m_queue.empty())
        return false;
    command = std::move(m_queue.front());
    m_queue.pop_front();
    return true;
}

void TcpWorker::wake()
{
    const std::uint64_t one = 1;
    // The result is ignored: the counter only needs to become nonzero for poll to wake.
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

void TcpWorker::drainWake()
{
    std::uint64_t count = 0;
    // Resets the counter so the next poll waits for a new wake; with nothing pending the
    // non-blocking read just fails.
    [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &count, sizeof count);
}

void TcpWorker::waitForWake()
{
    pollfd fd{m_wakeFd, POLLIN, 0};
    ::poll(&fd, 1, -1);
}

void TcpWorker::run()
{
    // Writing to a socket the peer has reset must give EPIPE here, not kill the program.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // Blocked for this thread only, leaving other threads' signal handling as it was.
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    while (!m_stop) {
        // Draining before taking means a push landing after this point leaves the counter set, so
        // waitForWake cannot sleep through it.
        drainWake();
        TcpCommand command;
        bool any = false;
        while (!m_stop && take(command)) {
            any = true;
            if (command.kind == TcpCommand::Kind::Connect)
                runConnection(command);
            // Anything else outside a connection has nothing to act on.
        }
        if (!any && !m_stop)
            waitForWake();
    }
}

namespace {

// Opens a non-blocking TCP connection; the empty text on success.
std::string openSocket(const TcpCommand& connect, int wakeFd, int& fdOut, const std::function<bool()>& abort,
                       const SteadyClock& clock)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // FIXME: name resolution blocks and cannot be aborted; a close waits for it.
    const int status = ::getaddrinfo(connect.host.c_str(), connect.port.c_str(), &hints, &found);
    // Resolution errors use 0 in the number field with the resolver's own message.
    if (status != 0)
        return "0," + std::string(::gai_strerror(status));
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, &::freeaddrinfo);

    // Checked once resolution returns; a Close queued meanwhile cancels before any socket is
    // opened.
    if (abort())
        return errnoText(ECANCELED);
    // One deadline covers every address tried, so a slow first address leaves less time for the
    // rest.
    const auto deadline = clock.now() + connect.connectTimeout;
    // Reported only if no address was ever attempted; each failed address replaces it.
    std::string error = errnoText(ECONNREFUSED);
    for (addrinfo* address = found; address; address = address->ai_next) {
        const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                address->ai_protocol);
        if (fd < 0) {
            error = errnoText(errno);
            continue;
        }
        // TCP_NODELAY sends small writes at once instead of holding them to coalesce.
        int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (::connect(fd, address->ai_addr, address->ai_addrlen) == 0) {
            fdOut = fd;
            return {};
        }
        if (errno != EINPROGRESS) {
            error = errnoText(errno);
            ::close(fd);
            continue;
        }
        for (;;) {
            pollfd fds[2] = {{fd, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
            const int n = ::poll(fds, 2, msLeft(clock, deadline));
            // A timeout ends the whole attempt with ETIMEDOUT; the remaining addresses are not
            // tried.
            if (n == 0) {
                ::close(fd);
                return errnoText(ETIMEDOUT);
            }
            if (n > 0 && fds[0].revents) {
                // Writable means the connect finished; SO_ERROR tells whether it succeeded, and a
                // failure moves on to the next address.
                int soError = 0;
                socklen_t length = sizeof soError;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length);
                if (soError == 0) {
                    fdOut = fd;
                    return {};
                }
                error = errnoText(soError);
                break;
            }
            // Reached on a wake-up or an interrupted poll; without a Close or stop the loop polls
            // again with the remaining time.
            if (abort()) {
                ::close(fd);
                return errnoText(ECANCELED);
            }
        }
        ::close(fd);
    }
    return error;
}

} // namespace

void TcpWorker::runConnection(const TcpCommand& connect)
{
    bool closeAsked = false;
    std::deque<TcpCommand> held; // commands taken but not yet executed, in order
    // Between waits: takes what was queued; a close (or a stop) ends the current step.
    auto abort = [&] {
        // Drained before taking, so a push arriving after the take still wakes the next poll.
        drainWake();
        TcpCommand command;
        while (take(command)) {
            if (command.kind == TcpCommand::Kind::Close)
                closeAsked = true;
            held.push_back(std::move(command));
        }
        // Stays true on later calls once a Close was seen, since closeAsked is never reset.
        return closeAsked || m_stop.load();
    };

    int fd = -1;
    const std::string error = openSocket(connect, m_wakeFd, fd, abort, m_clock);
    if (!error.empty()) {
        // While the worker is stopping, no event is posted to an owner that is going away.
        if (!m_stop)
            m_events.connectFailed(error);
        return;
    }
    // Every exit after this point posts disconnected unless the worker is stopping.
    m_events.connected();
    Connection connection(fd, m_wakeFd, connect.readLimit, m_clock);
    std::string failure;
    bool peerClosed = false;

    bool closing = false;
    while (!m_stop && !closing && failure.empty() && !peerClosed) {
        abort();
        // In order: output queued before a close still goes out, in finish().
        while (!held.empty() && !closing) {
            TcpCommand command = std::move(held.front());
            held.pop_front();
            if (command.kind == TcpCommand::Kind::Close) {
                closing = true;
            } else if (command.kind == TcpCommand::Kind::Send) {
                connection.queue(command.data);
            } else if (command.kind == TcpCommand::Kind::StartTls && !connection.tls()) {
                const std::string tlsError = connection.handshake(
                    command.tls, m_clock.now() + command.handshakeTimeout, abort);
                // A Close or stop seen during the handshake ends the connection without reporting
                // the TLS result; later held commands are not executed.
                if (closeAsked || m_stop) {
                    closing = true;
                    break;
                }
                if (tlsError.empty())
                    m_events.tlsStarted();
                else
                    m_events.tlsFailed(tlsError);
            }
        }
        if (closing || m_stop)
            break;
        // A write failure stores its text in failure, which becomes the socketError below.
        if (connection.hasOutput() && connection.write(failure) == Connection::Io::Failed)
            break;
        // Input left from the last read is taken at once; the poll still looks
        // for commands and writable output first.
        const bool buffered = connection.hasBufferedInput();
        // With buffered input the poll has a zero timeout and only checks for commands and
        // writability; otherwise it sleeps until the socket or a wake-up.
        const auto wait = connection.waitFor(connection.wantedEvents(), buffered ? 0 : -1);
        if (wait == Connection::Wait::Failed) {
            failure = errnoText(errno);
            break;
        }
        // A timeout with buffered input falls through to read it, since poll would not report data
        // past the cap or already decrypted.
        if (wait == Connection::Wait::Woken || (wait == Connection::Wait::TimedOut && !buffered))
            continue;
        std::string data;
        const auto io = connection.read(data, failure);
        // Data read before a close or failure is still delivered ahead of the terminal event.
        if (!data.empty())
            m_events.received(std::move(data));
        // A peer close ends the loop with failure empty, so it leads to finish() and a plain
        // disconnected event.
        peerClosed = io == Connection::Io::Closed;
        if (io == Connection::Io::Failed)
            break;
    }
    // When stopping, the Connection destructor closes the socket without flushing and no event is
    // sent.
    if (m_stop)
        return;
    // A failure posts socketError before disconnected; otherwise queued output is flushed first.
    if (!failure.empty())
        m_events.socketError(failure);
    else
        connection.finish();
    m_events.disconnected();
}

} // namespace qv::service_detail
