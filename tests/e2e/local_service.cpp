/*
 * Runs the local service's bash start script for tests, each LocalService in its own scratch
 * folder and on two loopback ports chosen once at construction, so a restart reuses the same
 * ports. run() is the only way to the script: it passes the folder in QV_LOCAL_SERVICE_DIR plus
 * any variables given to setEnvironment, and returns the merged output with the exit code. start()
 * and stop() are run() with fixed arguments. The other members read files the script leaves in the
 * folder (pid file, demo accounts, PKI, logs), so their answers mean something only after a start
 * has written them.
 */
#include "local_service.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace qv::test {

namespace {

// A port the system hands out for binding on loopback. Both ports are taken
// before either is released, so they differ.
std::pair<int, int> twoFreePorts()
{
    int ports[2] = {0, 0};
    int fds[2] = {-1, -1};
    for (int i = 0; i < 2; ++i) {
        fds[i] = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroing leaves sin_port at 0, which asks the system to choose a port; getsockname then
        // writes the chosen one back into address.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fds[i], reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(fds[i], reinterpret_cast<sockaddr*>(&address), &length);
        ports[i] = ntohs(address.sin_port);
    }
    ::close(fds[0]);
    ::close(fds[1]);
    return {ports[0], ports[1]};
}

std::string startScript()
{
    // QV_LOCALSERVICE_DIR is a string literal, so the two literals join into one path at compile
    // time.
    return QV_LOCALSERVICE_DIR "/qv-local-service";
}

} // namespace

std::string readTextFile(const std::string& path)
{
    // A missing or unreadable file leaves the stream with nothing to copy, so the result is the
    // empty string.
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

LocalService::LocalService()
{
    // The ports stay fixed for the object's life, so settings() and a start() after stop() agree
    // on them.
    std::tie(m_port, m_httpPort) = twoFreePorts();
}

LocalService::~LocalService()
{
    stop();
}

CommandResult LocalService::run(const std::vector<std::string>& arguments) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Inserted before m_environment, so a test's setEnvironment of the same name replaces it.
    environment.insert("QV_LOCAL_SERVICE_DIR", QString::fromStdString(folder()));
    for (const auto& [name, value] : m_environment)
        environment.insert(QString::fromStdString(name), QString::fromStdString(value));
    process.setProcessEnvironment(environment);
    // Merged so that output keeps standard output and error in the order the script wrote them.
    process.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{QString::fromStdString(startScript())};
    for (const std::string& argument : arguments)
        args << QString::fromStdString(argument);
    process.start("bash", args);
    CommandResult result;
    // Only a hung script ends here: it waits for the service by itself, and
    // under a full load that takes long.
    if (!process.waitForFinished(180000)) {
        // After a kill Qt reports a crash exit, so exitCode keeps its -1 default. The timeout
        // message comes before whatever output was buffered.
        process.kill();
        process.waitForFinished(2000);
        result.output = "the start script did not finish\n";
    }
    result.output += process.readAll().toStdString();
    // Only a normal exit carries a code; a crash leaves -1, which start() and the tests treat as
    // failure.
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}

std::string LocalService::start()
{
    const CommandResult result =
        run({"start", "--port", std::to_string(m_port), "--http-port", std::to_string(m_httpPort)});
    if (result.exitCode == 0)
        return {};
    // Example: a script exiting 1 yields "exit code 1\n", then its output, then both log sections.
    return "exit code " + std::to_string(result.exitCode) + "\n" + result.output + log();
}

CommandResult LocalService::stop()
{
    // A frozen service would not hear the request to stop.
    signal(SIGCONT);
    // signal's result is ignored: the stop request goes to the script whether or not a running
    // service was found.
    return run({"stop"});
}

bool LocalService::signal(int number) const
{
    const std::string text = readTextFile(folder() + "/prosody.pid");
    // atoi of empty text gives 0, so a missing pid file makes the check below return false.
    const pid_t pid = static_cast<pid_t>(std::atoi(text.c_str()));
    // A pid left from a service that ended may now be another program's.
    if (pid <= 0 || readTextFile("/proc/" + std::to_string(pid) + "/cmdline").find("prosody") == std::string::npos)
        return false;
    // kill returns 0 when the signal was delivered.
    return ::kill(pid, number) == 0;
}

std::string LocalService::certifyAnotherName(const std::string& name) const
{
    const QString pki = QString::fromStdString(folder() + "/pki");
    // Returns "" on success. A 30-second timeout or a nonzero exit returns the merged openssl
    // output plus a newline.
    const auto openssl = [](const QStringList& arguments) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start("openssl", arguments);
        const bool done = process.waitForFinished(30000) && process.exitCode() == 0;
        return done ? std::string() : process.readAll().toStdString() + "\n";
    };
    // Written before openssl reads it through -extfile, so the new certificate carries the name as
    // its DNS subjectAltName.
    std::ofstream(folder() + "/pki/other.ext") << "subjectAltName=DNS:" << name << "\n";
    // A fresh P-256 key without a passphrase (-nodes) replaces server.key, and the request carries
    // CN set to the name.
    const std::string request =
        openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                 pki + "/server.key", "-out", pki + "/other.csr", "-subj", QString::fromStdString("/CN=" + name)});
    if (!request.empty())
        return request;
    // Signs with the service's CA for 30 days and overwrites server.pem. -CAcreateserial makes the
    // serial file when it is missing.
    return openssl({"x509", "-req", "-in", pki + "/other.csr", "-CA", pki + "/ca.pem", "-CAkey", pki + "/ca.key",
                    "-CAcreateserial", "-days", "30", "-out", pki + "/server.pem", "-extfile", pki + "/other.ext"});
}

std::map<std::string, std::string> LocalService::accounts() const
{
    std::map<std::string, std::string> accounts;
    std::istringstream lines(readTextFile(folder() + "/demo-accounts.txt"));
    std::string name, password;
    // Reads whitespace-separated name/password pairs. A repeated name keeps its last password, a
    // lone trailing word is dropped, and a missing file gives an empty map.
    while (lines >> name >> password)
        accounts[name] = password;
    return accounts;
}

ServiceSettings LocalService::settings() const
{
    ServiceSettings settings;
    settings.domain = "qv.localhost";
    settings.host = "127.0.0.1";
    // Only the main port goes into the settings; the HTTP port is used only in start().
    settings.port = std::to_string(m_port);
    settings.caFile = folder() + "/pki/ca.pem";
    return settings;
}

std::string LocalService::folder() const
{
    return m_dir.path().toStdString();
}

std::string LocalService::log() const
{
    // A missing file leaves its section empty under its heading, so the two headings always
    // appear.
    return "\n--- prosody output ---\n" + readTextFile(folder() + "/prosody.out") + "\n--- prosody.log ---\n"
           + readTextFile(folder() + "/prosody.log");
}

} // namespace qv::test
