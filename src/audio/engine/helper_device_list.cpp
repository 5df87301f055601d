/*
 * Runs the helper as a child process with its standard output on a pipe, reads that output under
 * one overall deadline, reaps the child and splits the text into names. Pipe owns both descriptors
 * and closes whatever is still open on every return. Any failure along the way yields nothing
 * rather than a partial list.
 */
#include "audio/engine/helper_device_list.h"

#include "platform/wait_readable.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qv::audio {

namespace {

// More than any real list; a helper printing more is not ours.
constexpr std::size_t MaxOutput = 1 << 20;

class Pipe {
public:
    Pipe()
    {
        // O_CLOEXEC keeps both ends out of the child; the dup2 onto stdout gives the child its own
        // copy without that flag.
        if (pipe2(m_fds, O_CLOEXEC) != 0)
            m_fds[0] = m_fds[1] = -1;
    }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    bool ok() const { return m_fds[0] >= 0; }
    int readEnd() const { return m_fds[0]; }
    int writeEnd() const { return m_fds[1]; }
    void closeRead() { closeOne(m_fds[0]); }
    void closeWrite() { closeOne(m_fds[1]); }

private:
    static void closeOne(int& fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    int m_fds[2];
};

// Reads everything until the end or the deadline; false on a time-out, an
// error or too much output.
bool readAll(int fd, std::string& out, int timeoutMs)
{
    // The deadline is fixed once, so timeoutMs bounds the whole read, not each chunk: a helper
    // trickling bytes still runs out of time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[4096];
    for (;;) {
        if (!waitReadable(fd, deadline))
            return false;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        out.append(buffer, static_cast<std::size_t>(n));
        if (out.size() > MaxOutput)
            return false;
    }
}

std::vector<std::string> splitNames(const std::string& text)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    // Every name ends in a NUL: "a\0b\0" gives {"a", "b"}, "\0\0" gives two empty names, and text
    // without any NUL gives none.
    for (std::size_t end = text.find('\0'); end != std::string::npos; end = text.find('\0', start)) {
        names.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

} // namespace

std::optional<std::vector<std::string>> helperDeviceList(const std::string& program, int timeoutMs)
{
    if (program.empty() || ::access(program.c_str(), X_OK) != 0)
        return std::nullopt;
    Pipe out;
    if (!out.ok())
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.writeEnd(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must be closed here, or the read below would never see
    // end of file after the child exits.
    out.closeWrite();
    if (spawned != 0)
        return std::nullopt;
    std::string text;
    const bool read = readAll(out.readEnd(), text, timeoutMs);
    // A child that ran out of time or printed too much is killed, so the waitpid below cannot
    // block on it.
    if (!read)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    // Output whose last name lacks its NUL is rejected, so a cut-off list is not returned; empty
    // output is a valid empty list.
    if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || (!text.empty() && text.back() != '\0'))
        return std::nullopt;
    return splitNames(text);
}

} // namespace qv::audio
