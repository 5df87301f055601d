// The local service as a user starts it: the start script of localservice/
// with a folder of its own and free loopback ports, stopped at the end.
#pragma once

#include "service/xmpp/service_settings.h"
#include "support/qt_scratch_dir.h"

#include <map>
#include <string>
#include <vector>

namespace qv::test {

// The whole file as text; empty when it cannot be read.
std::string readTextFile(const std::string& path);

// The first line of every failure message: where the user would be stuck.
inline std::string stuckAt(const std::string& step)
{
    return "A user would be stuck at: " + step + "\n";
}

struct CommandResult {
    int exitCode = -1;
    std::string output; // standard output and error together
};

class LocalService {
public:
    LocalService();
    ~LocalService();
    LocalService(const LocalService&) = delete;
    LocalService& operator=(const LocalService&) = delete;

    // Runs "start"; the empty text, or what went wrong with the script's output.
    std::string start();
    CommandResult stop();
    // Sends the running service a signal (SIGSTOP freezes it, SIGKILL ends it
    // without a word); false when it is not running.
    bool signal(int number) const;
    // An environment variable for every later run of the start script.
    void setEnvironment(const std::string& name, const std::string& value) { m_environment[name] = value; }
    // The start script with these arguments, in this service's folder.
    CommandResult run(const std::vector<std::string>& arguments) const;

    // While stopped: the server's certificate becomes one for another name,
    // signed by the service's own CA. Empty, or what went wrong.
    std::string certifyAnotherName(const std::string& name) const;

    // The demo accounts the start script made: name → password.
    std::map<std::string, std::string> accounts() const;
    ServiceSettings settings() const;
    std::string folder() const;
    // The service's log, for failure messages.
    std::string log() const;

private:
    qv::test::QtScratchDir m_dir;
    int m_port = 0;
    int m_httpPort = 0;
    std::map<std::string, std::string> m_environment;
};

} // namespace qv::test
