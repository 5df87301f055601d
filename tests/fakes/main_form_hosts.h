// Recording stand-ins for the language, sounds and speech.
#pragma once

#include "app/app_ports.h"
#include "app/lmain.h"

#include <map>
#include <string>
#include <vector>

namespace qvtest {

// Every key reads as "<key>" unless a text was set; number forms read "<key>:n".
class FakeLang : public qv::LangSource {
public:
    std::map<std::string, std::string> texts;
    std::string lang = "en";

    std::string get(std::string_view key) const override
    {
        const auto it = texts.find(std::string(key));
        return it != texts.end() ? it->second : std::string(key);
    }
    std::string getNumDecl(std::string_view key, int, std::int64_t n) const override
    {
        return get(key) + ":" + std::to_string(n);
    }
    std::string code() const override { return lang; }
};

class FakeSounds : public qv::SoundPlayer {
public:
    std::vector<std::string> played;
    void play(std::string_view name) override { played.emplace_back(name); }
};

class FakeSpeech : public qv::SpeechOutput {
public:
    std::vector<std::string> spoken;
    std::vector<bool> interrupts;
    void speak(std::string_view text, bool interrupt) override
    {
        spoken.emplace_back(text);
        interrupts.push_back(interrupt);
    }
};

// A main-window host that records what the window asks of it.
class FakeMainFormHost : public qv::MainFormHost {
public:
    FakeLang language;
    FakeSounds sound;
    FakeSpeech voice;
    std::vector<std::string> created, destroyed;
    bool connected = false;
    qv::ReadyState state = qv::ReadyState::Offline;
    int disconnects = 0;
    std::vector<bool> loginForms;
    std::string deleteFile;
    bool deleteFileCleared = false;
    std::string temp;
    qv::TitleFacts facts;
    qv::StatusUser user;

    void create(std::string_view part) override { created.emplace_back(part); }
    void destroy(std::string_view part) override { destroyed.emplace_back(part); }
    const qv::LangSource& lang() override { return language; }
    qv::SoundPlayer& sounds() override { return sound; }
    qv::SpeechOutput& speech() override { return voice; }
    bool requestConnected() override { return connected; }
    qv::ReadyState readyState() override { return state; }
    void requestDisconnect() override { ++disconnects; }
    qv::TitleFacts titleFacts() override { return facts; }
    qv::StatusUser statusUser() override { return user; }
    void showLoginForm(bool withParameter) override { loginForms.push_back(withParameter); }
    std::string deleteFileSetting() override { return deleteFile; }
    void clearDeleteFileSetting() override
    {
        deleteFileCleared = true;
        deleteFile.clear();
    }
    std::string tempFolder() override { return temp; }
    qv::InstallerStart startInstaller(const std::string& path, bool silent) override
    {
        installers.emplace_back(path, silent);
        return installerStart;
    }
    void installerStarted(const std::string& path) override { startedInstaller = path; }
    int runningGames() override { return games; }
    void closeRunningGames() override { ++gamesClosed; }
    void setAwayInGames(bool value) override { away.push_back(value); }
    qv::UpdateOffer updateOffer() override { return offer; }
    qv::DownloadPolicy updatePolicy() override { return policy; }

    std::vector<std::pair<std::string, bool>> installers;
    qv::InstallerStart installerStart{true, {}};
    std::string startedInstaller;
    int games = 0;
    int gamesClosed = 0;
    std::vector<bool> away;
    qv::UpdateOffer offer;
    qv::DownloadPolicy policy = MainFormHost::updatePolicy();
};

} // namespace qvtest
