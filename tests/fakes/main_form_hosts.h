// Recording stand-ins for the language, sounds and speech, and for the roles
// the main window reaches.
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
    // A key with no entry in texts reads back as the key itself, so tests can compare against keys
    // without setting up any translations.
    std::map<std::string, std::string> texts;
    std::string lang = "en";

    std::string get(std::string_view key) const override
    {
        const auto it = texts.find(std::string(key));
        return it != texts.end() ? it->second : std::string(key);
    }
    // The middle int argument is ignored; only the looked-up text and n make the result, e.g. key
    // "days" with n 3 and no text set gives "days:3".
    std::string getNumDecl(std::string_view key, int, std::int64_t n) const override
    {
        return get(key) + ":" + std::to_string(n);
    }
    std::string code() const override { return lang; }
};

class FakeSounds : public qv::SoundPlayer {
public:
    std::vector<std::string> played;
    // Each call appends, so repeated sounds stay in the list in the order they were played.
    void play(std::string_view name) override { played.emplace_back(name); }
};

class FakeSpeech : public qv::SpeechOutput {
public:
    std::vector<std::string> spoken;
    // interrupts runs alongside spoken: entry i holds the interrupt flag of the i-th speak call.
    std::vector<bool> interrupts;
    void speak(std::string_view text, bool interrupt) override
    {
        spoken.emplace_back(text);
        interrupts.push_back(interrupt);
    }
};

// Recording fakes of the main window's roles, one per role, and a bundle of all.
class FakeParts : public qv::MainFormParts {
public:
    // Parts are recorded in call order, and repeated names are kept.
    std::vector<std::string> created, destroyed;
    void create(std::string_view part) override { created.emplace_back(part); }
    void destroy(std::string_view part) override { destroyed.emplace_back(part); }
};

class FakeVoice : public qv::MainFormVoice {
public:
    FakeLang language;
    FakeSounds sound;
    FakeSpeech speaker;
    // The accessors return references to members, so whatever the code under test does through
    // them is recorded on this FakeVoice.
    const qv::LangSource& lang() override { return language; }
    qv::SoundPlayer& sounds() override { return sound; }
    qv::SpeechOutput& speech() override { return speaker; }
    bool reads = false;
    bool readerReadsScreen() override { return reads; }
};

class FakeFormSession : public qv::MainFormSession {
public:
    bool connected = false;
    qv::ReadyState state = qv::ReadyState::Offline;
    // disconnects counts requestDisconnect calls, and loginForms keeps the withParameter flag of
    // each showLoginForm call in order.
    int disconnects = 0;
    std::vector<bool> loginForms;
    qv::TitleFacts facts;
    qv::StatusUser user;
    bool requestConnected() override { return connected; }
    qv::ReadyState readyState() override { return state; }
    void requestDisconnect() override { ++disconnects; }
    qv::TitleFacts titleFacts() override { return facts; }
    qv::StatusUser statusUser() override { return user; }
    void showLoginForm(bool withParameter) override { loginForms.push_back(withParameter); }
};

class FakeGames : public qv::MainFormGames {
public:
    int games = 0;
    int gamesClosed = 0;
    // away keeps every value passed to setAwayInGames, in order.
    std::vector<bool> away;
    int runningGames() override { return games; }
    void closeRunningGames() override { ++gamesClosed; }
    void setAwayInGames(bool value) override { away.push_back(value); }
};

class FakeUpdates : public qv::MainFormUpdates {
public:
    std::vector<std::pair<std::string, bool>> installers;
    // Every startInstaller call records its path and silent flag in installers, then returns this
    // value as the test left it.
    qv::InstallerStart installerStart{true, {}};
    std::string startedInstaller;
    qv::UpdateOffer offer;
    // Starts from the base class's own updatePolicy, which is called by qualified name so that the
    // override below is bypassed; tests change it from there.
    qv::DownloadPolicy policy = MainFormUpdates::updatePolicy();
    std::string deleteFile;
    bool deleteFileCleared = false;
    std::string temp;

    qv::UpdateOffer updateOffer() override { return offer; }
    qv::DownloadPolicy updatePolicy() override { return policy; }
    qv::InstallerStart startInstaller(const std::string& path, bool silent) override
    {
        installers.emplace_back(path, silent);
        return installerStart;
    }
    void installerStarted(const std::string& path) override { startedInstaller = path; }
    std::string deleteFileSetting() override { return deleteFile; }
    void clearDeleteFileSetting() override
    {
        // Clearing both sets the flag and empties deleteFile, so a later deleteFileSetting answers
        // an empty string.
        deleteFileCleared = true;
        deleteFile.clear();
    }
    std::string tempFolder() override { return temp; }
};

class FakeMainFormHost {
public:
    FakeParts parts;
    FakeVoice voice;
    FakeFormSession session;
    FakeGames games;
    FakeUpdates updates;

    // The returned roles refer to the five members, so the MainFormHost must not outlive this
    // object, and tests read what was recorded from the members themselves.
    qv::MainFormHost roles() { return {parts, voice, session, games, updates}; }
};

} // namespace qvtest
