/*
 * Runs a scripted XMPP server on a loopback port, on a thread of its own, for the client under
 * test. The builder methods append Steps to the last script, and start() hands the scripts to
 * serve(), which accepts one connection per script and runs that script's steps in order, stopping
 * at its first failed step. StanzaCutter turns the client's bytes into whole stanzas that Expect
 * and Answer steps compare. The server thread and the test thread share only the failures, the
 * received stanzas and the finished flag, all guarded by lock; finish() waits on that flag.
 */
#include "support/fake_xmpp_server.h"

#include "support/wait.h"

#include <expat.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <deque>
#include <mutex>
#include <regex>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv::test {

namespace {

using Clock = std::chrono::steady_clock;

// Each kind reads only some of the fields: check belongs to Expect, chunk to Send, identity to
// StartTls, answer to Answer and time to Delay, and text is the reply's "to" address for Answer.
struct Step {
    enum class Kind {
        Expect,
        Send,
        StartTls,
        Restart,
        Answer,
        Delay,
        Close,
        Reset,
        ExpectClosed
    } kind;
    std::string text; // expected text, bytes to send, or a label
    FakeXmppServer::Check check;
    FakeXmppServer::Answer answer;
    std::size_t chunk = 0;
    ServerIdentity identity;
    std::chrono::milliseconds time{0};
};

// Cuts the client's byte stream into stanzas: the stream's opening tag (with
// whatever came before it) and every complete top-level element.
class StanzaCutter {
public:
    StanzaCutter() { restart(); }
    ~StanzaCutter() { XML_ParserFree(m_parser); }

    // A new stream after TLS or SASL opens with a fresh header, and one parser could not read two
    // documents, so the parser and the byte buffer start over together. This keeps expat's byte
    // offsets equal to offsets into m_raw.
    void restart()
    {
        // Null only on the first call, from the constructor.
        if (m_parser)
            XML_ParserFree(m_parser);
        m_parser = XML_ParserCreate("UTF-8");
        XML_SetUserData(m_parser, this);
        XML_SetElementHandler(m_parser, &StanzaCutter::onStart, &StanzaCutter::onEnd);
        m_raw.clear();
        m_consumed = 0;
        m_depth = 0;
        m_failed = false;
    }

    // Once the bytes stop being XML, one "!! not XML" entry holding the unconsumed text is queued,
    // and later data is ignored until restart(); the next Expect step then fails on that entry.
    void feed(const std::string& data)
    {
        if (m_failed)
            return;
        m_raw += data;
        // The stream is never final here, so expat keeps the open root element and waits for more
        // bytes.
        if (XML_Parse(m_parser, data.data(), static_cast<int>(data.size()), XML_FALSE) == XML_STATUS_ERROR) {
            m_failed = true;
            ready.push_back("!! not XML: " + std::string(XML_ErrorString(XML_GetErrorCode(m_parser))) + " in "
                            + m_raw.substr(m_consumed));
        }
    }

    // Cut stanzas waiting for nextStanza() or an ExpectClosed step, oldest first.
    std::deque<std::string> ready;

private:
    // Offset just past the markup that raised the current callback, such as the '>' of a start
    // tag.
    std::size_t eventEnd() const
    {
        return static_cast<std::size_t>(XML_GetCurrentByteIndex(m_parser) + XML_GetCurrentByteCount(m_parser));
    }

    void cut(std::size_t end)
    {
        ready.push_back(m_raw.substr(m_consumed, end - m_consumed));
        m_consumed = end;
    }

    static void XMLCALL onStart(void* data, const XML_Char*, const XML_Char**)
    {
        auto& self = *static_cast<StanzaCutter*>(data);
        self.m_lastStart = static_cast<std::size_t>(XML_GetCurrentByteIndex(self.m_parser));
        self.m_lastStartEnd = self.eventEnd();
        // Depth 0 is the stream header, so everything not yet consumed is cut up to the end of its
        // start tag, which keeps an XML declaration in front of it. Depth 1 opens a stanza, whose
        // text starts at its own '<'. For example, " <iq id='1'><bind/></iq>" is cut as "<iq
        // id='1'><bind/></iq>", and the inner bind at depth 2 cuts nothing.
        if (self.m_depth == 0)
            self.cut(self.m_lastStartEnd); // the stream header
        else if (self.m_depth == 1)
            self.m_consumed = self.m_lastStart; // blanks between stanzas are not part of them
        ++self.m_depth;
    }

    static void XMLCALL onEnd(void* data, const XML_Char*)
    {
        auto& self = *static_cast<StanzaCutter*>(data);
        --self.m_depth;
        const auto index = static_cast<std::size_t>(XML_GetCurrentByteIndex(self.m_parser));
        // For a self-closing tag such as "<bind/>", expat reports the end at the start tag's own
        // position, so the end offset is taken from the start event.
        const std::size_t end = index == self.m_lastStart ? self.m_lastStartEnd : self.eventEnd();
        if (self.m_depth == 1)
            self.cut(end);
        else if (self.m_depth == 0) {
            // Skips blanks before the closing stream tag, so that tag is cut alone.
            self.m_consumed = index;
            self.cut(end); // "</stream:stream>"
        }
    }

    XML_Parser m_parser = nullptr;
    // Every byte fed since the last restart.
    std::string m_raw;
    // Offset into m_raw of the first byte not yet put into a stanza.
    std::size_t m_consumed = 0;
    std::size_t m_lastStart = 0;
    std::size_t m_lastStartEnd = 0;
    int m_depth = 0;
    bool m_failed = false;
};

// Drains this thread's OpenSSL error queue, so later reports carry no older entries.
std::string sslErrors()
{
    std::string text;
    while (unsigned long code = ERR_get_error()) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        text += buffer;
        text += ' ';
    }
    return text;
}

} // namespace

// fd, ctx, ssl, cutter and peerClosed are used by the server thread alone while it runs; the
// destructor touches them only after joining it.
struct FakeXmppServer::Private {
    int listenFd = -1;
    int port = 0;
    // Starts with one empty script, so steps added before any nextConnection() belong to the first
    // connection. It is read without the lock, so every step must be added before start().
    std::vector<std::vector<Step>> scripts{1};
    std::thread thread;
    std::atomic<bool> stop{false};

    // Guards finished, failures and received, which the test thread reads.
    mutable std::mutex lock;
    bool finished = false;
    std::vector<std::string> failures;
    std::vector<std::string> received;

    // The connection being served (server thread only).
    int fd = -1;
    SSL_CTX* ctx = nullptr;
    SSL* ssl = nullptr;
    StanzaCutter cutter;
    bool peerClosed = false;

    void fail(const std::string& text)
    {
        std::lock_guard guard(lock);
        failures.push_back(text);
    }

    // A hard close skips the TLS close_notify and sets a zero linger, so the kernel ends the
    // connection with a reset instead of a normal close. The context is freed per connection
    // because each StartTls step makes a new one.
    void closeConnection(bool hard)
    {
        if (ssl) {
            if (!hard)
                SSL_shutdown(ssl);
            SSL_free(ssl);
            ssl = nullptr;
        }
        if (ctx) {
            SSL_CTX_free(ctx);
            ctx = nullptr;
        }
        if (fd >= 0) {
            if (hard) {
                linger option{1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &option, sizeof option);
            }
            ::close(fd);
            fd = -1;
        }
    }

    bool waitReadable(Clock::time_point deadline)
    {
        // TLS may already hold decrypted bytes that poll cannot see on the socket.
        if (ssl && SSL_pending(ssl) > 0)
            return true;
        while (!stop) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd p{fd, POLLIN, 0};
            // Waits in 50 ms slices so that stop is noticed soon. Hang-up and error also count as
            // readable, and the read that follows then reports the close.
            const int n = ::poll(&p, 1, static_cast<int>(std::min<long>(left, 50)));
            if (n > 0)
                return true;
        }
        return false;
    }

    // Reads once into the cutter; false when the client closed or the time is up.
    bool readMore(Clock::time_point deadline)
    {
        if (!waitReadable(deadline))
            return false;
        char buffer[16384];
        int n = 0;
        if (ssl) {
            n = SSL_read(ssl, buffer, sizeof buffer);
            // Only part of a TLS record has arrived; the caller waits again without treating this
            // as a close.
            if (n <= 0 && SSL_get_error(ssl, n) == SSL_ERROR_WANT_READ)
                return true;
        } else {
            n = static_cast<int>(::recv(fd, buffer, sizeof buffer, 0));
        }
        // An end of stream and a read error are both taken as the client having closed.
        if (n <= 0) {
            peerClosed = true;
            return false;
        }
        cutter.feed(std::string(buffer, static_cast<std::size_t>(n)));
        return true;
    }

    bool nextStanza(std::string& stanza, std::chrono::milliseconds limit)
    {
        const auto deadline = Clock::now() + limit;
        // The deadline covers the whole wait for one stanza, however many reads it takes. Each
        // stanza handed out is also recorded in received, in order.
        while (cutter.ready.empty()) {
            if (peerClosed || !readMore(deadline))
                return false;
        }
        stanza = cutter.ready.front();
        cutter.ready.pop_front();
        std::lock_guard guard(lock);
        received.push_back(stanza);
        return true;
    }

    bool write(const std::string& bytes)
    {
        std::size_t done = 0;
        // Loops because a send or SSL_write may take only part of the bytes.
        while (done < bytes.size()) {
            const int n = ssl ? SSL_write(ssl, bytes.data() + done, static_cast<int>(bytes.size() - done))
                              : static_cast<int>(::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL));
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    bool startTls(const ServerIdentity& identity, std::string& error)
    {
        ctx = SSL_CTX_new(TLS_server_method());
        if (SSL_CTX_use_certificate_file(ctx, identity.certFile.c_str(), SSL_FILETYPE_PEM) != 1
            || SSL_CTX_use_PrivateKey_file(ctx, identity.keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
            error = "cannot load the server certificate: " + sslErrors();
            return false;
        }
        ssl = SSL_new(ctx);
        SSL_set_fd(ssl, fd);
        // Bounds how long SSL_accept blocks on a client that never starts the handshake.
        timeval limit{8, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        if (SSL_accept(ssl) != 1) {
            error = "TLS accept failed: " + sslErrors();
            return false;
        }
        // The client's next bytes are a new stream header, sent inside TLS.
        cutter.restart();
        return true;
    }

    bool runStep(const Step& step, const std::string& domain, std::chrono::milliseconds limit)
    {
        std::string stanza;
        switch (step.kind) {
        case Step::Kind::Expect:
            if (!nextStanza(stanza, limit)) {
                fail("expected " + (step.check ? step.text : "\"" + step.text + "\"") + " but got nothing"
                     + (peerClosed ? " (client closed)" : " (time-out)"));
                return false;
            }
            // With a check the text is only a label, so messages quote it bare; an exact
            // expectation is compared byte for byte and shown in quotes.
            if (step.check ? !step.check(stanza) : stanza != step.text) {
                fail("expected " + (step.check ? step.text : "\"" + step.text + "\"") + "\n      got \"" + stanza
                     + "\"");
                return false;
            }
            return true;
        case Step::Kind::Send:
            // With chunk 1, "<a/>" goes out in four writes of one byte each, which tests the
            // client's handling of split input.
            for (std::size_t at = 0; at < step.text.size();) {
                const std::size_t size = step.chunk ? step.chunk : step.text.size();
                if (!write(step.text.substr(at, size))) {
                    fail("could not send " + step.text);
                    return false;
                }
                at += size;
            }
            return true;
        case Step::Kind::StartTls: {
            std::string error;
            if (!startTls(step.identity, error)) {
                fail(error);
                return false;
            }
            return true;
        }
        case Step::Kind::Restart:
            cutter.restart();
            return true;
        case Step::Kind::Answer: {
            if (!nextStanza(stanza, limit)) {
                fail("expected a request but got nothing");
                return false;
            }
            // The request must match this exact form, with double-quoted attributes, a numeric id
            // and "to" equal to the server's domain, or the step fails.
            static const std::regex Request(
                R"re(^<iq to="([^"]*)" type="get" id="([0-9]+)"><reqqv xmlns="urn:xmpp:reqqv">([^<]*)</reqqv></iq>$)re");
            std::smatch match;
            if (!std::regex_match(stanza, match, Request) || match[1] != domain) {
                fail("expected a request but got \"" + stanza + "\"");
                return false;
            }
            const std::string reply = step.answer(match[2], match[3]);
            // The reply goes out in one write, using the request's id and the answer's payload. In
            // the sign-in test the payload "cGF5bG9hZA==" comes back as "re:cGF5bG9hZA==".
            return write("<iq from='" + domain + "' to='" + step.text + "' type='result' id='" + match[2].str()
                         + "'><reqqv xmlns='urn:xmpp:reqqv'>" + reply + "</reqqv></iq>");
        }
        // Nothing is read during the pause, so client bytes wait in the socket.
        case Step::Kind::Delay:
            std::this_thread::sleep_for(step.time);
            return true;
        case Step::Kind::Close:
            closeConnection(false);
            return true;
        case Step::Kind::Reset:
            closeConnection(true);
            return true;
        case Step::Kind::ExpectClosed: {
            const auto deadline = Clock::now() + limit;
            // Stanzas that arrive before the close are recorded but not checked.
            while (!peerClosed && readMore(deadline)) {
                while (!cutter.ready.empty()) {
                    std::lock_guard guard(lock);
                    received.push_back(cutter.ready.front());
                    cutter.ready.pop_front();
                }
            }
            if (!peerClosed)
                fail("expected the client to close the connection");
            return peerClosed;
        }
        }
        return false;
    }

    int acceptOne(std::chrono::milliseconds limit)
    {
        const auto deadline = Clock::now() + limit;
        // Returns -1 when the deadline passes or stop is set.
        while (!stop && Clock::now() < deadline) {
            pollfd p{listenFd, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0)
                return ::accept(listenFd, nullptr, nullptr);
        }
        return -1;
    }

    void serve(const std::string& domain, std::chrono::milliseconds limit)
    {
        // Blocks SIGPIPE for this thread only, because SSL_write, unlike the plain send, has no
        // MSG_NOSIGNAL flag.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        // A failed step ends only its own script; the server still accepts the next connection for
        // the next script.
        for (std::size_t index = 0; index < scripts.size() && !stop; ++index) {
            fd = acceptOne(limit);
            if (fd < 0) {
                fail("no client connected (connection " + std::to_string(index + 1) + ")");
                break;
            }
            peerClosed = false;
            cutter.restart();
            for (const Step& step : scripts[index]) {
                if (stop || !runStep(step, domain, limit))
                    break;
            }
            // Connections between scripts are closed here; the last one is kept open below.
            if (index + 1 < scripts.size())
                closeConnection(false);
        }
        {
            // Set even when a step failed, so finish() returns as soon as the scripts stop.
            std::lock_guard guard(lock);
            finished = true;
        }
        // Keep the last connection open and read on, so the client sees no close it did not ask for.
        while (!stop && fd >= 0 && !peerClosed)
            readMore(Clock::now() + std::chrono::milliseconds(50));
        closeConnection(false);
    }
};

FakeXmppServer::FakeXmppServer(std::string domain)
    : d(std::make_unique<Private>())
    , m_domain(std::move(domain))
{
    // Port 0 lets the kernel choose a free port, which getsockname then reads back.
    d->listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(d->listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(d->listenFd, 4) != 0
        || ::getsockname(d->listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error(std::string("fake XMPP server cannot listen: ") + std::strerror(errno));
    d->port = ntohs(address.sin_port);
}

FakeXmppServer::~FakeXmppServer()
{
    // The server thread checks stop at least every 50 ms between waits, so the join returns soon;
    // the sockets are closed only after the thread has stopped using them.
    d->stop = true;
    if (d->thread.joinable())
        d->thread.join();
    d->closeConnection(false);
    ::close(d->listenFd);
}

int FakeXmppServer::port() const
{
    return d->port;
}

FakeXmppServer& FakeXmppServer::expect(std::string exact)
{
    // Each builder call appends one step to the current connection's script and returns the
    // server, so calls can be chained.
    d->scripts.back().push_back({Step::Kind::Expect, std::move(exact), {}, {}, 0, {}, {}});
    return *this;
}

FakeXmppServer& FakeXmppServer::expectThat(std::string label, Check check)
{
    d->scripts.back().push_back({Step::Kind::Expect, std::move(label), std::move(check), {}, 0, {}, {}});
    return *this;
}

FakeXmppServer& FakeXmppServer::send(std::string bytes, std::size_t chunk)
{
    d->scripts.back().push_back({Step::Kind::Send, std::move(bytes), {}, {}, chunk, {}, {}});
    return *this;
}

FakeXmppServer& FakeXmppServer::startTls(ServerIdentity identity)
{
    d->scripts.back().push_back({Step::Kind::StartTls, {}, {}, {}, 0, std::move(identity), {}});
    return *this;
}

FakeXmppServer& FakeXmppServer::restartStream()
{
    d->scripts.back().push_back({Step::Kind::Restart, {}, {}, {}, 0, {}, {}});
    return *this;
}

FakeXmppServer& FakeXmppServer::answerRequest(Answer answer, std::string replyTo)
{
    d->scripts.back().push_back({Step::Kind::Answer, std::move(replyTo), {}, std::move(answer), 0, {}, {}});
    return *this;
}

FakeXmppServer& FakeXmppServer::delay(std::chrono::milliseconds time)
{
    d->scripts.back().push_back({Step::Kind::Delay, {}, {}, {}, 0, {}, time});
    return *this;
}

FakeXmppServer& FakeXmppServer::close()
{
    d->scripts.back().push_back({Step::Kind::Close, {}, {}, {}, 0, {}, {}});
    return *this;
}

FakeXmppServer& FakeXmppServer::reset()
{
    d->scripts.back().push_back({Step::Kind::Reset, {}, {}, {}, 0, {}, {}});
    return *this;
}

FakeXmppServer& FakeXmppServer::expectClosed()
{
    d->scripts.back().push_back({Step::Kind::ExpectClosed, {}, {}, {}, 0, {}, {}});
    return *this;
}

FakeXmppServer& FakeXmppServer::nextConnection()
{
    // Later steps go to a new connection, which the server accepts after the previous script ends.
    d->scripts.emplace_back();
    return *this;
}

void FakeXmppServer::start()
{
    // stepLimit is read once, here, so changing it after start() has no effect.
    d->thread = std::thread([this] { d->serve(m_domain, stepLimit); });
}

bool FakeXmppServer::finish(std::chrono::milliseconds limit)
{
    // The client under test lives on this thread: keep its events flowing while waiting.
    waitUntil(
        [this] {
            std::lock_guard guard(d->lock);
            return d->finished;
        },
        limit);
    std::lock_guard guard(d->lock);
    // A time-out is recorded as a failure, so it also shows in report().
    if (!d->finished)
        d->failures.push_back("the script did not finish in time");
    return d->failures.empty();
}

std::vector<std::string> FakeXmppServer::failures() const
{
    std::lock_guard guard(d->lock);
    return d->failures;
}

std::vector<std::string> FakeXmppServer::received() const
{
    std::lock_guard guard(d->lock);
    return d->received;
}

std::string FakeXmppServer::report() const
{
    std::string text;
    // Server failures come first, then every client stanza in the order it arrived.
    for (const std::string& failure : failures())
        text += "server: " + failure + "\n";
    text += "client stanzas seen:\n";
    for (const std::string& stanza : received())
        text += "  " + stanza + "\n";
    return text;
}

} // namespace qv::test
