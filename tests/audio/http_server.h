// A tiny HTTP/1.0 server on loopback for the URL stream tests: each path maps
// to a status and a body; a body can be sent slowly, in pieces.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>

namespace qv::audio::test {

// The listening socket binds loopback with port 0, which lets the system choose a free port;
// getsockname reads that port back into m_port. run() serves one connection at a time on its own
// thread.
class HttpServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        // false leaves out Content-Length, so the client learns where the body ends only when the
        // connection closes.
        bool sendLength = true;
        // The body stops after this many bytes until release() is called.
        std::size_t holdAfter = std::string::npos;
    };

    explicit HttpServer(std::map<std::string, Reply> replies) : m_replies(std::move(replies))
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_listen, 8);
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~HttpServer()
    {
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
    }

    void release() { m_released = true; }

    // Builds a URL for the given path on the port this server was given.
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

private:
    void run()
    {
        while (!m_stop) {
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                return;
            serve(fd);
            ::close(fd);
        }
    }

    void serve(int fd)
    {
        std::string request;
        char buf[1024];
        // Reads until the blank line that ends the headers; a failed or closed recv drops the
        // connection without a reply.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                return;
            request.append(buf, static_cast<std::size_t>(n));
        }
        // The path is the text between the first and second spaces of the request line, so "GET
        // /a.ogg HTTP/1.0" gives "/a.ogg".
        const auto start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        const auto it = m_replies.find(path);
        // A path that is not in the map gets a 404 with the body "not here".
        const Reply reply = it == m_replies.end() ? Reply{404, "not here"} : it->second;
        // Status 200 is labelled OK and every other status is labelled Error.
        std::string head = "HTTP/1.0 " + std::to_string(reply.status) + (reply.status == 200 ? " OK" : " Error") + "\r\n";
        if (reply.sendLength)
            head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
        // In pieces, so the client sees the body arrive over time.
        for (std::size_t at = 0; at < reply.body.size() && !m_stop;) {
            // Once holdAfter bytes have gone out, sending waits until release() is called or the
            // server stops.
            while (at >= reply.holdAfter && !m_released && !m_stop)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Each piece is the smallest of 8192, the bytes left, and the bytes up to the hold
            // point. For a 20000-byte body with holdAfter 10000, the pieces are 8192 and 1808,
            // then a hold, then 8192 and 1808 after release.
            const std::size_t n = std::min({std::size_t{8192}, reply.body.size() - at,
                                            at < reply.holdAfter ? reply.holdAfter - at : std::string::npos});
            if (::send(fd, reply.body.data() + at, n, MSG_NOSIGNAL) < 0)
                return;
            at += n;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::map<std::string, Reply> m_replies;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    // Set by release() from the test thread and read by serve() on the server thread, which is why
    // it is atomic.
    std::atomic<bool> m_released{false};
    std::thread m_thread;
};

} // namespace qv::audio::test
