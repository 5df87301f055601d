// One real qv process against the local service, with a data folder, a
// temporary folder and an instance name of its own, so that several can run
// side by side. What the user hears is read from the speech log category, the
// sounds from the sound category, where the focus is (as a screen reader finds
// it) from the focus category.
#pragma once

#include "local_service.h"

#include <QProcess>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qv::test {

// A control that took the focus: its accessible role and name, and its
// window's title and status bar (the status bar's texts joined by " | ").
struct Focus {
    std::string role, name, title, status;
};

// A spoken text and whether it cut short what was being said.
struct Spoken {
    std::string text;
    bool interrupts = false;
};

struct QvOptions {
    std::string instance;                           // QV_INSTANCE_NAME
    std::string display;                            // an X display; empty: offscreen
    std::map<std::string, std::string> environment; // further variables (they win)
};

class QvProcess {
public:
    QvProcess(const LocalService& service, const std::string& dataHome, const QvOptions& options);
    ~QvProcess();
    QvProcess(const QvProcess&) = delete;
    QvProcess& operator=(const QvProcess&) = delete;

    // What qv printed so far.
    const std::string& output();
    // The spoken texts so far, in order.
    std::vector<std::string> spoken();
    std::vector<Spoken> speech();
    bool said(const std::string& text);
    // Whether qv said the text after its first `after` spoken texts.
    bool saidSince(std::size_t after, const std::string& text);
    bool played(const std::string& sound);
    // Every focus change so far, in order.
    std::vector<Focus> focuses();
    // The last focus change after the first `after` ones, if any.
    std::optional<Focus> focusSince(std::size_t after);
    std::string log() const;
    bool logHas(const std::string& text) const;
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    qint64 pid() const { return m_process.processId(); }
    // Everything a failure message needs: the output and the log.
    std::string report();

    bool quit();

private:
    std::string m_dataHome;
    QProcess m_process;
    std::string m_output;
};

// The settings of a user who chose "don't show again" and remembered the password.
void rememberSignIn(const std::string& dataHome, const std::string& name, const std::string& password);
// The settings file qv keeps in the data folder.
std::string settingsText(const std::string& dataHome);

} // namespace qv::test
