// A fake speech-dispatcher on a Unix socket: answers the SSIP commands that
// libspeechd sends and keeps every line it received, in order.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qv::audio::test {

// A listening socket is bound at the given path, and run() serves one client at a time on its own
// thread. Each received line goes into m_lines under m_mutex, and m_changed is notified, so a test
// thread can wait in waitForLine. The destructor stops the thread.
class FakeSpeechd {
public:
    explicit FakeSpeechd(std::filesystem::path socket)
        : m_path(std::move(socket))
    {
        m_listen = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // snprintf truncates a path longer than sun_path instead of writing past it.
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", m_path.c_str());
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_listen, 4);
        m_thread = std::thread([this] { run(); });
    }
    // m_stop is set before the sockets close, so run() does not accept again. Closing the
    // listening socket makes a blocked accept fail, and shutting down the client ends a blocked
    // recv in serve, so join returns.
    ~FakeSpeechd()
    {
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        {
            std::lock_guard lock(m_mutex);
            if (m_client >= 0)
                ::shutdown(m_client, SHUT_RDWR);
        }
        m_thread.join();
    }

    std::string path() const { return m_path.string(); }

    // Lines received so far ("SPEAK", the text lines, "." ...).
    std::vector<std::string> lines()
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    // The number of accepted connections, which lets a test see the client connect again after a
    // drop.
    int connections() const { return m_connections; }

    // Waits (at most five seconds) until a line equal to text arrived.
    bool waitForLine(const std::string& text)
    {
        std::unique_lock lock(m_mutex);
        // The predicate runs under the lock; the call returns false if the line is still missing
        // after five seconds.
        return m_changed.wait_for(lock, std::chrono::seconds(5),
                                  [&] { return std::find(m_lines.begin(), m_lines.end(), text) != m_lines.end(); });
    }

    // Drops the client's connection after the next message, as a restarted daemon would.
    void dropAfterNextMessage() { m_drop = true; }

private:
    void run()
    {
        while (!m_stop) {
            // accept fails once the destructor has closed the listening socket, and that ends the
            // thread.
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                return;
            ++m_connections;
            {
                std::lock_guard lock(m_mutex);
                // m_client is published under the mutex so the destructor can shut it down from
                // its own thread.
                m_client = fd;
            }
            serve(fd);
            {
                std::lock_guard lock(m_mutex);
                m_client = -1;
            }
            ::close(fd);
        }
    }

    void reply(int fd, const std::string& text) { ::send(fd, text.data(), text.size(), MSG_NOSIGNAL); }

    void serve(int fd)
    {
        std::string pending;
        bool inData = false;
        char buf[1024];
        for (;;) {
            // A return of 0 (the client closed) or an error ends this client's session.
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                return;
            pending.append(buf, static_cast<std::size_t>(n));
            std::size_t end;
            // Splits the input on CRLF. A partial line stays in pending until more bytes arrive.
            while ((end = pending.find("\r\n")) != std::string::npos) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 2);
                {
                    std::lock_guard lock(m_mutex);
                    m_lines.push_back(line);
                }
                m_changed.notify_all();
                // The command is an upper-cased copy used for case-insensitive matching; the
                // stored line keeps its original case.
                std::string command = line;
                for (char& ch : command)
                    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                // After SPEAK, every line is message text until a lone "." ends it. The reply
                // numbers the message, so the first one gets "225-1" and then "225 OK MESSAGE
                // QUEUED".
                if (inData) {
                    if (line == ".") {
                        inData = false;
                        reply(fd, "225-" + std::to_string(++m_messages) + "\r\n225 OK MESSAGE QUEUED\r\n");
                        // exchange clears the flag, so only one message causes a drop. Returning
                        // lets run() close the connection.
                        if (m_drop.exchange(false))
                            return;
                    }
                } else if (command == "SPEAK") {
                    inData = true;
                    reply(fd, "230 OK RECEIVING DATA\r\n");
                } else if (command.rfind("SET SELF CLIENT_NAME", 0) == 0) {
                    reply(fd, "208 OK CLIENT NAME SET\r\n");
                } else if (command.rfind("CANCEL", 0) == 0) {
                    reply(fd, "210 OK CANCELED\r\n");
                } else if (command == "QUIT") {
                    reply(fd, "231 HAPPY HACKING\r\n");
                    return;
                } else {
                    // Any other command gets a plain 200 OK.
                    reply(fd, "200 OK\r\n");
                }
            }
        }
    }

    std::filesystem::path m_path;
    int m_listen = -1;
    int m_client = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_drop{false};
    std::atomic<int> m_connections{0};
    // Used only on the server thread; the numbering carries on across connections.
    int m_messages = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
    std::thread m_thread;
};

} // namespace qv::audio::test
