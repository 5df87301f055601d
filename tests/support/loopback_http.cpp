/*
 * Serves fixed HTTP replies on a loopback port, over plain TCP or TLS with a self-signed
 * certificate written to a temporary file that the client can trust. One thread accepts and
 * answers connections one at a time, looking up the request path in m_routes. A reply may stall at
 * a byte offset: the line is held until release() is called, the client closes it, or the
 * destructor writes to the wake pipe, which also ends the thread.
 */
#include "support/loopback_http.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace qvtest {

// Owns the TLS server context for the server's whole life.
struct LoopbackHttpServer::TlsState {
    SSL_CTX* ctx = nullptr;
    ~TlsState() { SSL_CTX_free(ctx); }
};

namespace {

void addExtension(X509* cert, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    // Subject and issuer are the same certificate, since it signs itself. The extension is copied
    // into the certificate, so it is freed here.
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A self-signed certificate for 127.0.0.1, written as PEM to caFile.
SSL_CTX* makeServerContext(const std::string& caFile)
{
    // The certificate is valid from one hour ago until a day from now.
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("qv test"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509_set_pubkey(cert, key);
    addExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    X509_sign(cert, key, EVP_sha256());
    FILE* f = std::fopen(caFile.c_str(), "w");
    if (!f)
        throw std::runtime_error("cannot write " + caFile);
    PEM_write_X509(f, cert);
    std::fclose(f);
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    // The context keeps its own references, so the certificate and key are freed here.
    SSL_CTX_use_certificate(ctx, cert);
    SSL_CTX_use_PrivateKey(ctx, key);
    X509_free(cert);
    EVP_PKEY_free(key);
    return ctx;
}

// Hides whether a connection is plain or TLS; owns the SSL object but not the socket.
class Stream {
public:
    Stream(int fd, SSL* ssl)
        : m_fd(fd)
        , m_ssl(ssl)
    { }
    ~Stream() { SSL_free(m_ssl); }
    // Succeeds only when all the bytes go out in one call; a partial write counts as failure.
    bool send(const std::string& s)
    {
        if (m_ssl)
            return SSL_write(m_ssl, s.data(), int(s.size())) == int(s.size());
        return ::send(m_fd, s.data(), s.size(), MSG_NOSIGNAL) == ssize_t(s.size());
    }
    // Reads until the blank line that ends the head, or 64 KiB. It may return body bytes past the
    // head, and returns what it has on close or error.
    std::string readHead()
    {
        std::string head;
        char buf[1024];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            const int n = m_ssl ? SSL_read(m_ssl, buf, sizeof buf) : int(::recv(m_fd, buf, sizeof buf, 0));
            if (n <= 0)
                break;
            head.append(buf, std::size_t(n));
        }
        return head;
    }

private:
    int m_fd;
    SSL* m_ssl;
};

std::string reasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    default:
        // Statuses not listed get a generic reason.
        return "Status";
    }
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer(Tls tls)
{
    if (tls == Tls::On) {
        // The process id and the object's address keep the files of servers running at the same
        // time apart.
        m_caFile = (std::filesystem::temp_directory_path()
                    / ("qv-test-ca-" + std::to_string(::getpid()) + "-"
                       + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".pem"))
                       .string();
        m_tls = std::make_unique<TlsState>();
        m_tls->ctx = makeServerContext(m_caFile);
    }
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // addr was zeroed, so the port is 0 and the kernel chooses one.
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listen, 8) != 0)
        throw std::runtime_error("cannot listen on loopback");
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    // m_wake stops the server and m_release ends a stall; neither byte is ever read back, so a
    // single release() lets every later hold return at once.
    if (::pipe2(m_wake, O_CLOEXEC) != 0 || ::pipe2(m_release, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    m_thread = std::thread([this] { serve(); });
}

// The wake byte breaks both the accept poll and any hold, so the join cannot block on a stalled
// reply.
LoopbackHttpServer::~LoopbackHttpServer()
{
    const char b = 'x';
    [[maybe_unused]] auto n = ::write(m_wake[1], &b, 1);
    m_thread.join();
    ::close(m_listen);
    for (int fd : {m_wake[0], m_wake[1], m_release[0], m_release[1]})
        ::close(fd);
    if (!m_caFile.empty())
        std::remove(m_caFile.c_str());
}

void LoopbackHttpServer::release()
{
    const char b = 'x';
    [[maybe_unused]] auto n = ::write(m_release[1], &b, 1);
}

std::string LoopbackHttpServer::url(const std::string& path) const
{
    return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + path;
}

void LoopbackHttpServer::serve()
{
    for (;;) {
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        // An interrupted poll is simply tried again.
        if (::poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents)
            return;
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Connections are handled one after another, so a held reply delays any further accepts.
        ++m_connections;
        handle(fd);
        ::close(fd);
    }
}

void LoopbackHttpServer::handle(int fd)
{
    SSL* ssl = nullptr;
    if (m_tls) {
        ssl = SSL_new(m_tls->ctx);
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) != 1) { // the client refused our certificate
            SSL_free(ssl);
            return;
        }
    }
    Stream stream(fd, ssl);
    const std::string request = stream.readHead();
    const auto sp1 = request.find(' ');
    const auto sp2 = request.find(' ', sp1 + 1);
    // Takes the text between the first two spaces, so "GET /a?b HTTP/1.1" gives "/a?b", query
    // included.
    const std::string path = sp1 == std::string::npos ? "" : request.substr(sp1 + 1, sp2 - sp1 - 1);
    const auto it = m_routes.find(path);
    // Any path without a route gets a 404 reply.
    const HttpReply reply = it != m_routes.end() ? it->second : HttpReply(404, "no such page");
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonOf(reply.status) + "\r\n";
    // Without Content-Length the body ends when the connection closes, which "Connection: close"
    // announces.
    if (reply.sendLength)
        head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    head += "Connection: close\r\n";
    if (!reply.location.empty())
        head += "Location: " + reply.location + "\r\n";
    if (!stream.send(head + "\r\n"))
        return;
    constexpr std::size_t Piece = 8192;
    // Pieces never cross stallAfter. With a 20000-byte body and stallAfter 10000, the loop sends
    // 8192 and 1808 bytes, holds, then sends 8192 and 1808 more.
    for (std::size_t at = 0; at < reply.body.size();) {
        if (at == reply.stallAfter && !holdLine(fd))
            return;
        const std::size_t end =
            at < reply.stallAfter ? std::min(reply.stallAfter, reply.body.size()) : reply.body.size();
        const std::size_t n = std::min(Piece, end - at);
        if (!stream.send(reply.body.substr(at, n)))
            return;
        at += n;
    }
    // A stall at or past the end of the body holds the line after the whole body is sent.
    if (reply.stallAfter >= reply.body.size() && reply.stallAfter != std::string::npos)
        holdLine(fd);
}

// Returns true on release(), and false on wake or when the client closes. Bytes the client sends
// while it waits are read and dropped.
bool LoopbackHttpServer::holdLine(int fd)
{
    for (;;) {
        pollfd fds[3] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}, {m_release[0], POLLIN, 0}};
        ::poll(fds, 3, -1);
        if (fds[1].revents)
            return false;
        if (fds[2].revents)
            return true;
        char buf[256];
        // Zero means the client closed the connection, and a negative value an error; both end the
        // reply.
        if (::recv(fd, buf, sizeof buf, MSG_DONTWAIT) <= 0)
            return false;
    }
}

} // namespace qvtest
