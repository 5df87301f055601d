// Not part of the service library's API: the socket worker thread behind
// TTCPClient. It owns the socket and the TLS session; nothing here runs on the
// main thread except construction, stop() and the command queue's push().
#pragma once

#include "core/clock.h"
#include "service/xmpp/tcpsynapse.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace qv::service_detail {

struct TcpCommand {
    enum class Kind { Connect, Close, StartTls, Send } kind;
    std::string host;
    std::string port;
    TlsSettings tls;
    std::chrono::milliseconds connectTimeout{};
    std::chrono::milliseconds handshakeTimeout{};
    std::string data;
    std::size_t readLimit = 0; // Connect: the most bytes one received() carries
};

// What the worker reports; the client forwards each to the main thread.
struct TcpEvents {
    std::function<void()> connected;
    std::function<void()> disconnected;
    std::function<void()> tlsStarted;
    std::function<void(std::string)> tlsFailed;
    std::function<void(std::string)> received;
    std::function<void(std::string)> socketError;
    std::function<void(std::string)> connectFailed;
};

class TcpWorker {
public:
    // The deadlines of connects, handshakes and closing flushes are read on
    // the worker thread from clock.
    TcpWorker(TcpEvents events, const SteadyClock& clock);
    ~TcpWorker();
    TcpWorker(const TcpWorker&) = delete;
    TcpWorker& operator=(const TcpWorker&) = delete;

    void push(TcpCommand command);

private:
    class Connection;

    void run();
    bool take(TcpCommand& command);
    void wake();
    void drainWake();
    void waitForWake();
    void runConnection(const TcpCommand& connect);

    TcpEvents m_events;
    const SteadyClock& m_clock;
    std::mutex m_lock;
    std::deque<TcpCommand> m_queue;
    std::atomic<bool> m_stop{false};
    int m_wakeFd = -1;
    std::thread m_thread;
};

} // namespace qv::service_detail
