// The socket worker: a TCP client whose socket, TLS and waits live on one
// worker thread for the client's whole life. The main thread queues commands
// (connect, close, start TLS, send); the worker executes them in order and
// hands every result back to the main thread as a queued call, where the
// events below fire. A connection ends with exactly one terminal event:
// OnConnectError when it never came up, OnDisconnect once it was up.
#pragma once

#include "core/clock.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

struct TlsSettings {
    std::string serverName;              // sent as SNI
    std::vector<std::string> verifyNames; // the certificate must name one of these
    std::string extraCaFile;             // trusted besides the system store; empty for none
};

class TTCPClient {
public:
    using Notify = std::function<void()>;
    using TextEvent = std::function<void(const std::string&)>;

    // Must be created on a thread that runs a Qt event loop (the main thread).
    // The worker thread reads clock for its deadlines.
    explicit TTCPClient(const SteadyClock& clock = SteadyClock::system());
    // Stops and joins the worker; events still queued are dropped.
    ~TTCPClient();
    TTCPClient(const TTCPClient&) = delete;
    TTCPClient& operator=(const TTCPClient&) = delete;

    Notify OnConnect;
    Notify OnDisconnect;
    Notify OnStartTLS;
    TextEvent OnSSLError;      // TLS handshake or verification failed
    TextEvent OnReceive;       // raw bytes as they arrived
    TextEvent OnError;         // "errno,description" of a socket error during a connection
    TextEvent OnConnectError;  // "errno,description" of a failed or aborted connect

    std::string Host;
    std::string Port;
    TlsSettings Tls;
    std::chrono::milliseconds ConnectTimeout{10000};
    std::chrono::milliseconds HandshakeTimeout{15000};
    // The most bytes one OnReceive carries; a server that never pauses then
    // arrives in several hand-overs instead of one ever-growing buffer.
    std::size_t ReadLimit = 1024 * 1024;

    // Connects unless a connection is up or being made.
    void Connect();
    // Closes the connection, or aborts the attempt being made. Output queued
    // before it is flushed first (briefly, never blocking the worker for long).
    void Disconnect();
    void StartTLS();
    // Dropped unless connected.
    void Send(std::string data);

    bool Connected() const;
    // A connection is being made or is up: no Connect now.
    bool Busy() const;

private:
    struct Private;
    const std::unique_ptr<Private> d;
};

} // namespace qv
