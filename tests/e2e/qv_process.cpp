/*
 * Starts one qv program with its own data, temporary and runtime folders and the local service's
 * address, then reads back what it did from its merged output. Every call to output() appends
 * whatever is new to m_output; speech, played and focuses each rescan that whole text from the
 * start. Earlier entries therefore keep their positions, so a count taken before a step is a valid
 * `after` for saidSince and focusSince. rememberSignIn must write the settings file before the
 * process starts so that qv finds it.
 */
#include "qv_process.h"

#include "core/packing.h"

#include <QProcessEnvironment>

#include <filesystem>
#include <fstream>

namespace qv::test {

QvProcess::QvProcess(const LocalService& service, const std::string& dataHome, const QvOptions& options)
    : m_dataHome(dataHome)
{
    const ServiceSettings settings = service.settings();
    // Each program has a temporary and a runtime folder of its own beside its
    // data, so that nothing of one run is seen by another.
    const std::string temporary = dataHome + "/tmp";
    std::filesystem::create_directories(temporary);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const std::map<std::string, std::string> fixed{
        {"XDG_DATA_HOME", dataHome},
        {"TMPDIR", temporary},
        {"XDG_RUNTIME_DIR", temporary},
        {"QV_INSTANCE_NAME", options.instance},
        {"QT_QPA_PLATFORM", options.display.empty() ? "offscreen" : "xcb"},
        {"DISPLAY", options.display},
        {"SDL_AUDIODRIVER", "dummy"},
        {"QT_LOGGING_RULES", "qv.speech.debug=true;qv.sound.debug=true;qv.focus.debug=true"},
        {"QV_SERVICE_DOMAIN", settings.domain},
        {"QV_SERVICE_HOST", settings.host},
        {"QV_SERVICE_PORT", settings.port},
        {"QV_CA_FILE", settings.caFile},
    };
    for (const auto& [name, value] : fixed)
        environment.insert(QString::fromStdString(name), QString::fromStdString(value));
    // Inserted after the fixed variables, so a name given in both takes the value from options.
    for (const auto& [name, value] : options.environment)
        environment.insert(QString::fromStdString(name), QString::fromStdString(value));
    m_process.setProcessEnvironment(environment);
    // The speech, sound and focus log lines are parsed from stdout and stderr together, so both
    // are merged into one stream.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // QV_E2E_PROGRAM tries another build of qv on the same road.
    const QString program = qEnvironmentVariable("QV_E2E_PROGRAM", QV_PROGRAM);
    m_process.start(program, QStringList());
}

QvProcess::~QvProcess()
{
    // qv gets the same polite stop as quit() first; it is only killed, with a 5 second wait, if it
    // does not end within that time.
    if (running() && !quit()) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

const std::string& QvProcess::output()
{
    // readAll drains QProcess's buffer, so the text is kept here or a later call would never see
    // it again.
    m_output += m_process.readAll().toStdString();
    return m_output;
}

std::vector<Spoken> QvProcess::speech()
{
    std::vector<Spoken> texts;
    const std::string marker = "qv.speech: speak";
    std::size_t at = 0;
    const std::string& all = output();
    while ((at = all.find(marker, at)) != std::string::npos) {
        // "speak: text" (queued) or "speak! text" (interrupting).
        const std::size_t start = at + marker.size() + 2;
        const std::size_t end = all.find('\n', start);
        if (end == std::string::npos)
            break;
        texts.push_back({all.substr(start, end - start), all[at + marker.size()] == '!'});
        at = end;
    }
    return texts;
}

std::vector<std::string> QvProcess::spoken()
{
    std::vector<std::string> texts;
    for (Spoken& s : speech())
        texts.push_back(std::move(s.text));
    return texts;
}

bool QvProcess::said(const std::string& text)
{
    return saidSince(0, text);
}

bool QvProcess::saidSince(std::size_t after, const std::string& text)
{
    const std::vector<std::string> texts = spoken();
    for (std::size_t i = after; i < texts.size(); ++i)
        if (texts[i] == text)
            return true;
    return false;
}

bool QvProcess::played(const std::string& sound)
{
    return output().find("qv.sound: play: " + sound) != std::string::npos;
}

std::vector<Focus> QvProcess::focuses()
{
    const std::string marker = "qv.focus: focus\t";
    std::vector<Focus> found;
    std::size_t at = 0;
    const std::string& all = output();
    while ((at = all.find(marker, at)) != std::string::npos) {
        const std::size_t end = all.find('\n', at);
        if (end == std::string::npos)
            break;
        std::vector<std::string> fields;
        std::size_t from = at + marker.size();
        // A tab at or beyond this line's end stops the split. When the marker sits on the last
        // line, find returns npos, which is greater than end.
        for (std::size_t tab; (tab = all.find('\t', from)) < end; from = tab + 1)
            fields.push_back(all.substr(from, tab - from));
        fields.push_back(all.substr(from, end - from));
        // Missing fields become empty strings and extra ones are dropped, so a short line still
        // yields a Focus.
        fields.resize(4);
        found.push_back({fields[0], fields[1], fields[2], fields[3]});
        at = end;
    }
    return found;
}

std::optional<Focus> QvProcess::focusSince(std::size_t after)
{
    const std::vector<Focus> all = focuses();
    // Returns the newest change, not the one at index `after`; it is empty when there have been no
    // more than `after` changes.
    if (all.size() <= after)
        return std::nullopt;
    return all.back();
}

std::string QvProcess::log() const
{
    return readTextFile(m_dataHome + "/Nuvik.Vuvav/logs/qv.log");
}

bool QvProcess::logHas(const std::string& text) const
{
    return log().find(text) != std::string::npos;
}

std::string QvProcess::report()
{
    return "--- qv output ---\n" + output() + "\n--- qv log ---\n" + log();
}

bool QvProcess::quit()
{
    m_process.terminate();
    // Returns false if qv has not ended within 90 seconds.
    return m_process.waitForFinished(90000); // a sanitizer build on a busy machine ends slowly
}

void rememberSignIn(const std::string& dataHome, const std::string& name, const std::string& password)
{
    const std::string folder = dataHome + "/Nuvik.Vuvav/config";
    std::filesystem::create_directories(folder);
    // Truncates any existing app.ini. The lines end in CRLF, and the password is stored only as
    // EncryptPassword's result.
    std::ofstream(folder + "/app.ini") << "[init]\r\ninit=2\r\nusername=" << name
                                       << "\r\nuserpw=" << EncryptPassword(password) << "\r\nremember_password=1\r\n";
}

std::string settingsText(const std::string& dataHome)
{
    return readTextFile(dataHome + "/Nuvik.Vuvav/config/app.ini");
}

} // namespace qv::test
