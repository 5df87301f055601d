// A scriptable XMPP server on loopback for tests. It listens on 127.0.0.1 on a
// free port, serves on its own thread and plays a script per connection:
// expect a client stanza (byte for byte or by a check), send bytes split as
// told, start TLS with a given certificate, answer a request, close or reset.
// The client's output is cut into stanzas with expat: the stream header (with
// the XML declaration before it) is one stanza, each top-level element another.
#pragma once

#include "support/test_pki.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv::test {

class FakeXmppServer {
public:
    using Check = std::function<bool(const std::string& stanza)>;
    // Gets the request's id and payload; returns the reply payload.
    using Answer = std::function<std::string(const std::string& id, const std::string& payload)>;

    explicit FakeXmppServer(std::string domain = "qv.test");
    ~FakeXmppServer();
    FakeXmppServer(const FakeXmppServer&) = delete;
    FakeXmppServer& operator=(const FakeXmppServer&) = delete;

    int port() const;
    const std::string& domain() const { return m_domain; }

    // Script steps, for the current connection (the first until nextConnection()).
    FakeXmppServer& expect(std::string exact);
    FakeXmppServer& expectThat(std::string label, Check check);
    // chunk 0 sends at once; chunk n sends n bytes per write.
    FakeXmppServer& send(std::string bytes, std::size_t chunk = 0);
    FakeXmppServer& startTls(ServerIdentity identity);
    // The client opens a new stream (after TLS or SASL success).
    FakeXmppServer& restartStream();
    // Expects a request iq of the private namespace and answers it from the domain.
    FakeXmppServer& answerRequest(Answer answer, std::string replyTo = "alice@qv.test/nuvikspace");
    FakeXmppServer& delay(std::chrono::milliseconds time);
    FakeXmppServer& close();
    // Closes with a TCP reset (SO_LINGER 0).
    FakeXmppServer& reset();
    // Waits until the client closes the connection.
    FakeXmppServer& expectClosed();
    FakeXmppServer& nextConnection();

    // Starts serving the script.
    void start();
    // Waits until every step ran (or failed), running the Qt events of this
    // thread meanwhile; true when all steps passed.
    bool finish(std::chrono::milliseconds limit = std::chrono::seconds(10));
    std::vector<std::string> failures() const;
    // Every client stanza seen, in order.
    std::vector<std::string> received() const;
    std::string report() const;

    // Bounds every single wait of the server for the client.
    std::chrono::milliseconds stepLimit{std::chrono::seconds(8)};

private:
    struct Private;
    std::unique_ptr<Private> d;
    std::string m_domain;
};

} // namespace qv::test
