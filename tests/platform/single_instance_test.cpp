/*
 * Tests the single-instance claim over a Unix datagram socket: the first process binds the socket
 * and reads messages, later ones hand their message over and end, a socket file left by a dead
 * holder is claimed again, a holder that never answers is reported, and the socket lives in a
 * folder only this user can enter. Responder stands in for the first instance's main loop on its
 * own thread, polling the socket and draining messages so each hand-over is answered.
 * InstanceFolder keeps every socket in a temporary folder that is removed afterwards.
 */
#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

using namespace qv;
using namespace std::chrono_literals;

namespace {

// A private folder of this test's own, so parallel runs and a running qv never meet.
class InstanceFolder {
public:
    InstanceFolder()
    {
        // mkdtemp rewrites the X characters in place, so the pattern must be a writable array, and
        // the folder it makes is created with mode 0700.
        char pattern[] = "/tmp/qv-instance-XXXXXX";
        m_path = ::mkdtemp(pattern);
    }
    ~InstanceFolder() { std::filesystem::remove_all(m_path); }
    std::string socket() const { return m_path + "/sock"; }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Plays the running qv's main thread: reads (and so answers) every message.
class Responder {
public:
    // The thread starts inside the initializer list; m_thread is declared last, so the flag, mutex
    // and vector already exist when it runs.
    explicit Responder(SingleInstance& instance)
        : m_thread([this, &instance] {
            while (!m_stop) {
                pollfd watch{instance.fd(), POLLIN, 0};
                // The 20 ms poll timeout makes the loop see m_stop at least that often, so the
                // destructor's join does not hang.
                if (::poll(&watch, 1, 20) <= 0)
                    continue;
                // Reads until readMessage yields nothing, so several datagrams waiting at one
                // wake-up are all taken.
                while (auto message = instance.readMessage()) {
                    std::lock_guard lock(m_mutex);
                    m_messages.push_back(*message);
                }
            }
        })
    { }
    ~Responder()
    {
        m_stop = true;
        m_thread.join();
    }
    // The messages once `count` have come (the answer goes out before they are kept).
    std::vector<std::string> messages(std::size_t count)
    {
        // After five seconds it returns whatever came, so a lost message fails the comparison
        // instead of hanging the test.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        for (;;) {
            {
                std::lock_guard lock(m_mutex);
                if (m_messages.size() >= count || std::chrono::steady_clock::now() > deadline)
                    return m_messages;
            }
            std::this_thread::sleep_for(1ms);
        }
    }

private:
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::string> m_messages;
    std::thread m_thread;
};

// A socket bound at `path` by something that is not qv: it never answers.
int bindForeignHolder(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // At most sun_path minus one bytes are copied into the zeroed address, so the path stays
    // terminated even when cut.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
}

} // namespace

TEST(InstanceMessage, BytesOfTheHandOver)
{
    // No arguments give "s"; otherwise each argument is quoted and followed by a space, even an
    // empty one.
    EXPECT_EQ(InstanceMessage({}), "s");
    EXPECT_EQ(InstanceMessage({"a", "b"}), "\"a\" \"b\" ");
    EXPECT_EQ(InstanceMessage({"x", "y z"}), "\"x\" \"y z\" ");
    EXPECT_EQ(InstanceMessage({""}), "\"\" ");
}

TEST(SingleInstance, FirstClaimsLaterOnesAreAnsweredAndEnd)
{
    const InstanceFolder folder;
    SingleInstance first(folder.socket());
    ASSERT_EQ(first.claimOrHandOver("unused"), SingleInstance::Role::First);
    ASSERT_GE(first.fd(), 0);
    EXPECT_FALSE(first.readMessage()); // nothing waits yet

    // A 60000-byte message and an empty one check that each datagram arrives whole and that an
    // empty message is still delivered.
    const std::vector<std::string> sent{"s", "\"x\" \"y z\" ", std::string(60000, 'q'), ""};
    {
        Responder responder(first);
        for (const auto& message : sent) {
            SingleInstance later(folder.socket());
            EXPECT_EQ(later.claimOrHandOver(message), SingleInstance::Role::Second);
            EXPECT_EQ(later.fd(), -1);
        }
        // Comparing with EXPECT_TRUE keeps gtest from printing both vectors, with the 60 KB
        // message, on failure.
        EXPECT_TRUE(responder.messages(sent.size()) == sent); // no print of 60 KB on failure
    }
    // drain finds nothing left, so every message was read by the responder.
    EXPECT_EQ(first.drain(), 0);
}

TEST(SingleInstance, NameIsFreeAgainWhenTheHolderEndsOrDies)
{
    const InstanceFolder folder;
    {
        SingleInstance first(folder.socket());
        ASSERT_EQ(first.claimOrHandOver("s"), SingleInstance::Role::First);
    }
    EXPECT_FALSE(std::filesystem::exists(folder.socket())) << "an orderly end removes the socket";

    // A killed holder leaves its socket file behind; it refuses datagrams.
    ::close(bindForeignHolder(folder.socket()));
    ASSERT_TRUE(std::filesystem::exists(folder.socket()));
    SingleInstance next(folder.socket());
    EXPECT_EQ(next.claimOrHandOver("s"), SingleInstance::Role::First);
}

TEST(SingleInstance, HolderThatDoesNotAnswerAsQvIsReported)
{
    const InstanceFolder folder;
    const int foreign = bindForeignHolder(folder.socket());
    // A 100 ms wait for the answer keeps the unanswered case short.
    SingleInstance start(folder.socket(), 100ms);
    EXPECT_EQ(start.claimOrHandOver("s"), SingleInstance::Role::Unanswered);
    EXPECT_NE(start.problem().find("does not answer as qv"), std::string::npos) << start.problem();
    EXPECT_EQ(start.fd(), -1);
    ::close(foreign);
}

TEST(SingleInstance, UnusablePathFails)
{
    // A 200-character path is longer than sun_path can hold, and an empty path names no socket;
    // both end as Failed with a reason.
    for (const std::string& path : {std::string(200, 'n'), std::string()}) {
        SingleInstance start(path);
        EXPECT_EQ(start.claimOrHandOver("s"), SingleInstance::Role::Failed);
        EXPECT_FALSE(start.problem().empty());
    }
}

TEST(SingleInstance, SocketLivesInAFolderOnlyThisUserCanEnter)
{
    const InstanceFolder runtime;
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedValue = saved ? saved : "";
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    ::unsetenv("QV_INSTANCE_NAME");

    // The socket folder is qv- followed by the numeric uid under XDG_RUNTIME_DIR.
    const std::string folder = runtime.path() + "/qv-" + std::to_string(::getuid());
    const InstanceSocketPath good = instanceSocketPath();
    EXPECT_EQ(good.path, folder + "/" + std::string(InstanceSocketName));
    struct stat info { };
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A folder of that name that is not a real folder of ours is never used.
    std::filesystem::remove_all(folder);
    // A symlink at the folder's name must be refused, with the folder named in the problem text.
    std::filesystem::create_directory_symlink("/tmp", folder);
    const InstanceSocketPath refused = instanceSocketPath();
    EXPECT_TRUE(refused.path.empty());
    EXPECT_NE(refused.problem.find(folder), std::string::npos) << refused.problem;

    // The environment is restored so later tests in the same process see the original
    // XDG_RUNTIME_DIR.
    if (saved)
        ::setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
}
