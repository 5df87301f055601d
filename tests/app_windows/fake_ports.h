// Recording stand-ins for the language, sounds and speech.
#pragma once

#include "app/app_ports.h"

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

} // namespace qvtest
