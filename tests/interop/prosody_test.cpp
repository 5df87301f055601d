// The XMPP client against Debian's prosody on loopback: STARTTLS required,
// PLAIN inside TLS, a roster with a mutual friend who is online, and a request
// answered by a small module of the private namespace.
#include "service/xmpp/uxmpp.h"
#include "support/test_pki.h"
#include "support/wait.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

using namespace qv;
using namespace qv::test;

namespace {

// Serves as the virtual host, the domain of every account's JID and one of the certificate's
// names.
constexpr const char* Domain = "qv.test";
constexpr const char* CannedReply = "eJxTyUxRMeflyk3MzFPIzCtJLUpLTE4FAELSBto=";

// IPv4 loopback address with port and address in network byte order; port 0 lets the kernel pick
// one on bind.
sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

// A port counts as free when a bind on it succeeds; SO_REUSEADDR lets a port still in TIME_WAIT
// count as free too.
bool portFree(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(port);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return free;
}

// The service's port when it is free, else any free one.
int choosePort()
{
    if (portFree(4333))
        return 4333;
    // Binding port 0 and reading the address back with getsockname yields a port the kernel just
    // found free; the socket is closed so prosody can bind it.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// True only once something completes a TCP connect on the port, which is how readiness of prosody
// is detected.
bool portAccepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(port);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

void writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream is flushed and closed at the end of this statement, before anything
    // reads the file.
    std::ofstream(path) << text;
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// One prosody for the suite, with everything under the PKI's temporary folder.
class ProsodyServer {
public:
    // Members are built in declaration order, so m_pki exists before m_dir asks it for its folder;
    // the files must all be written before prosody is started on the last line.
    ProsodyServer()
        : m_port(choosePort())
        , m_dir(m_pki.folder())
    {
        // The certificate names both the app host and the domain, so TLS verification against the
        // test CA passes for the virtual host.
        const ServerIdentity identity = m_pki.issue({"app.qv.test", Domain}, "prosody");
        writeData();
        const std::string sources = QV_INTEROP_DIR "/";
        writeFile(m_dir / "plugins" / "mod_reqqv.lua", readFile(sources + "mod_reqqv.lua"));
        // Accounts are checked by the local service's own provider.
        writeFile(m_dir / "plugins" / "mod_auth_qvaccounts.lua",
                  readFile(QV_LOCALSERVICE_DIR "/prosody/mod_auth_qvaccounts.lua"));
        writeFile(m_dir / "prosody.cfg.lua", config(identity));
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // -F keeps prosody in the foreground as this QProcess's own child, so the destructor can
        // stop it and its output can be read.
        m_process.start("prosody", {"-F", "--config", QString::fromStdString((m_dir / "prosody.cfg.lua").string())});
    }

    ~ProsodyServer()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        // Asks prosody to stop, and only if it has not ended within five seconds kills it and
        // waits two more.
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }

    // Waits until prosody accepts connections; the empty text, or why not.
    std::string ready()
    {
        if (!m_process.waitForStarted(5000))
            return "prosody did not start (is the package installed? see deps/service.txt): "
                   + m_process.errorString().toStdString();
        // The wait also ends when prosody exits, so a failed start reports its log at once instead
        // of after fifteen seconds.
        const bool up = waitUntil([this] { return m_process.state() == QProcess::NotRunning || portAccepts(m_port); },
                                  std::chrono::seconds(15));
        if (up && m_process.state() != QProcess::NotRunning)
            return {};
        return "prosody is not listening on 127.0.0.1:" + std::to_string(m_port) + "\n" + log();
    }

    std::string log() const
    {
        // readAll needs a non-const process and consumes what it returns, so a later call shows
        // only output produced since.
        return "--- prosody output ---\n" + const_cast<QProcess&>(m_process).readAll().toStdString()
               + "\n--- prosody.log ---\n" + readFile(m_dir / "prosody.log");
    }

    ServiceSettings settings() const
    {
        ServiceSettings settings;
        settings.domain = Domain;
        settings.host = "127.0.0.1";
        settings.port = std::to_string(m_port);
        settings.caFile = m_pki.caFile();
        return settings;
    }

private:
    // Two accounts that are each other's friends ("qv%2etest" is prosody's encoding of the host).
    void writeData()
    {
        // Files are laid out where prosody's internal storage looks for this host's accounts and
        // rosters under data_path.
        const auto host = m_dir / "data" / "qv%2etest";
        writeFile(host / "accounts" / "alice.dat", "return { [\"password\"] = \"secret-a\"; };\n");
        writeFile(host / "accounts" / "bob.dat", "return { [\"password\"] = \"secret-b\"; };\n");
        // Builds a roster as a Lua table: the entry keyed false holds the roster version and
        // pending list, and the friend's entry has a mutual subscription in group Friends.
        const auto roster = [](const std::string& friendJid, const std::string& name) {
            return "return {\n  [false] = { [\"version\"] = 1; [\"pending\"] = {}; };\n  [\"" + friendJid
                   + "\"] = { [\"subscription\"] = \"both\"; [\"name\"] = \"" + name
                   + "\"; [\"groups\"] = { [\"Friends\"] = true; }; };\n};\n";
        };
        writeFile(host / "roster" / "alice.dat", roster("bob@qv.test", "Bob"));
        writeFile(host / "roster" / "bob.dat", roster("alice@qv.test", "Alice"));
    }

    std::string config(const ServerIdentity& identity) const
    {
        const std::string dir = m_dir.string();
        std::ostringstream cfg;
        // Only client connections on the chosen port are opened; direct TLS, server-to-server and
        // HTTP ports are empty, encryption is required before PLAIN may be used, accounts go
        // through the qvaccounts provider, and the reqqv module answers with CannedReply.
        cfg << "run_as_root = true\n"
            << "pidfile = \"" << dir << "/prosody.pid\"\n"
            << "data_path = \"" << dir << "/data\"\n"
            << "plugin_paths = { \"" << dir << "/plugins\" }\n"
            << "log = { { levels = { min = \"debug\" }, to = \"file\", filename = \"" << dir << "/prosody.log\" } }\n"
            << "interfaces = { \"127.0.0.1\" }\n"
            << "c2s_ports = { " << m_port << " }\n"
            << "c2s_direct_tls_ports = {}\n"
            << "s2s_ports = {}\n"
            << "http_ports = {}\n"
            << "https_ports = {}\n"
            << "modules_enabled = { \"roster\", \"saslauth\", \"tls\", \"disco\", \"ping\", \"reqqv\" }\n"
            << "modules_disabled = { \"s2s\", \"offline\" }\n"
            << "c2s_require_encryption = true\n"
            << "allow_unencrypted_plain_auth = false\n"
            << "authentication = \"qvaccounts\"\n"
            << "storage = \"internal\"\n"
            << "reqqv_reply = \"" << CannedReply << "\"\n"
            << "ssl = { certificate = \"" << identity.certFile << "\", key = \"" << identity.keyFile << "\" }\n"
            << "VirtualHost \"" << Domain << "\"\n"
            << "  ssl = { certificate = \"" << identity.certFile << "\", key = \"" << identity.keyFile << "\" }\n";
        return cfg.str();
    }

    TestPki m_pki;
    int m_port;
    std::filesystem::path m_dir;
    QProcess m_process;
};

// One client with its callbacks: login sets a flag, each error adds a line of code and text, and
// each request reply adds a line of type, sender and message.
struct Account {
    Account(const ServiceSettings& settings, const std::string& user, const std::string& password)
        : xmpp(std::make_unique<TXmpp>(settings))
    {
        xmpp->setJabberID(user + "@" + Domain);
        xmpp->setPassword(password);
        xmpp->OnLogin = [this] { loggedIn = true; };
        xmpp->OnError = [this](int code, const std::string& text) {
            errors += std::to_string(code) + " " + text + "\n";
        };
        xmpp->OnReqOn = [this](const std::string&, const std::string& from, const std::string& msg,
                               const std::string& type,
                               SteadyClock::TimePoint) { replies.push_back(type + " " + from + " " + msg); };
    }

    bool signIn()
    {
        xmpp->Login();
        // Login returns at once; the wait ends on login or on the first error, and the result is
        // true only if login happened.
        return waitUntil([this] { return loggedIn || !errors.empty(); }) && loggedIn;
    }

    std::unique_ptr<TXmpp> xmpp;
    bool loggedIn = false;
    std::string errors;
    std::vector<std::string> replies;
};

} // namespace

TEST(Prosody, SignInRosterFriendPresenceAndRequest)
{
    ProsodyServer server;
    const std::string problem = server.ready();
    ASSERT_TRUE(problem.empty()) << problem;

    // Bob signs in first so he is already online when alice's roster and presence arrive.
    Account bob(server.settings(), "bob", "secret-b");
    ASSERT_TRUE(bob.signIn()) << bob.errors << server.log();

    Account alice(server.settings(), "alice", "secret-a");
    ASSERT_TRUE(alice.signIn()) << alice.errors << server.log();
    // The resource part comes from the client, not from the account data.
    EXPECT_EQ(alice.xmpp->FullJID(), "alice@qv.test/nuvikspace");
    TRoster* friendItem = alice.xmpp->RosterList().Find("bob@qv.test");
    ASSERT_NE(friendItem, nullptr);
    EXPECT_EQ(friendItem->Name(), "Bob");
    EXPECT_EQ(friendItem->Subscription(), subBoth);
    // Presence comes after login, so it is polled for rather than checked right away.
    ASSERT_TRUE(waitUntil([&] { return friendItem->Presence() == TXMPPPresence::psChat; }))
        << "bob's presence did not arrive\n"
        << server.log();

    alice.xmpp->SendReqqv("eJzLSM3JyQcABiwCFQ==");
    ASSERT_TRUE(waitUntil([&] { return !alice.replies.empty(); })) << alice.errors << server.log();
    // The reply comes from the bare domain with type result and the module's configured payload,
    // unchanged.
    EXPECT_EQ(alice.replies.front(), std::string("result qv.test ") + CannedReply);

    // Bob leaves gracefully; alice sees him go offline.
    bob.xmpp->Disconnect(false);
    ASSERT_TRUE(waitUntil([&] { return friendItem->Presence() == TXMPPPresence::psOffline; })) << server.log();
    // Disconnect(false) leaves the stream to the server to close, so the client only reports not
    // connected once prosody ends it.
    EXPECT_TRUE(waitUntil([&] { return !bob.xmpp->Connected(); })) << "prosody ended the stream";

    // A wrong password is refused with the SASL condition.
    Account mallory(server.settings(), "alice", "wrong");
    EXPECT_FALSE(mallory.signIn());
    // The refusal is reported as error 4 with the SASL condition name, and the other session of
    // the same account is untouched.
    EXPECT_EQ(mallory.errors, "4 not-authorized\n");
    EXPECT_TRUE(alice.errors.empty()) << alice.errors;
}
