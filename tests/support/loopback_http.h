// A tiny HTTP/1.1 server on 127.0.0.1 for download and stream tests, plain or
// over TLS with a certificate made at test time. One connection at a time, on
// its own thread; bodies go out in pieces, so clients see them arrive over time.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace qvtest {

struct HttpReply {
    HttpReply(int status_ = 200, std::string body_ = {}, std::size_t stallAfter_ = std::string::npos,
              std::string location_ = {})
        : status(status_)
        , body(std::move(body_))
        , stallAfter(stallAfter_)
        , location(std::move(location_))
    { }
    int status = 200;
    std::string body;
    // Send only this many body bytes, then hold the connection open silently
    // until release(), the client goes away or the server stops.
    std::size_t stallAfter = std::string::npos;
    std::string location;   // for redirects
    bool sendLength = true; // a Content-Length header
};

class LoopbackHttpServer {
public:
    enum class Tls {
        Off,
        On
    };
    explicit LoopbackHttpServer(Tls tls = Tls::Off);
    ~LoopbackHttpServer();

    // Routes are set before the first request.
    void route(const std::string& path, HttpReply reply) { m_routes[path] = std::move(reply); }
    std::string url(const std::string& path) const;
    // PEM file of the certificate clients must trust (TLS only).
    const std::string& caFile() const { return m_caFile; }
    int connections() const { return m_connections.load(); }
    // Stalled bodies go on.
    void release();

private:
    struct TlsState;
    void serve();
    void handle(int fd);
    // Holds the line silently until release() (true), or the client goes away
    // or the server stops (false).
    bool holdLine(int fd);

    std::map<std::string, HttpReply> m_routes;
    std::unique_ptr<TlsState> m_tls;
    std::string m_caFile;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};    // readable: the server stops
    int m_release[2] = {-1, -1}; // readable: stalled bodies go on
    int m_port = 0;
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

} // namespace qvtest
