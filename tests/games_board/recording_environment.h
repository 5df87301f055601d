// A board environment that records what is spoken, beeped and played, keeps
// the posted click for the test to run as the request pump would, and holds
// the settings of special mode.
#pragma once

#include "games/board/board_environment.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qv::test {

struct RecordingEnvironment final : BoardEnvironment {
    std::map<std::string, std::string> texts{{"_app_out_of", "%d out of %d"}};
    std::map<std::string, int> init{{"spec_mode", 1}, {"specmode_click", 0}, {"specmode_speech", 1}};
    std::vector<std::string> spoken, sounds;
    // Said outside special mode for qv's own voice; "!" marks an interrupting one.
    std::vector<std::string> echoed;
    std::string title;
    int beeps = 0;
    std::function<void()> pending;

    std::string langText(std::string_view key) override
    {
        auto it = texts.find(std::string(key));
        return it == texts.end() ? std::string(key) : it->second;
    }
    void speak(const std::string& text, bool, int) override { spoken.push_back(text); }
    void echo(const std::string& text, bool interrupt) override { echoed.push_back(text + (interrupt ? "!" : "")); }
    std::string ownerTitle() override { return title; }
    void playSound(std::string_view name) override { sounds.emplace_back(name); }
    void beep() override
    {
        ++beeps;
        spoken.push_back("<beep>");
    }
    void postClick(std::function<void()> click) override { pending = std::move(click); }
    bool initBool(std::string_view name, bool fallback) override { return initInt(name, fallback) != 0; }
    int initInt(std::string_view name, int fallback) override
    {
        auto it = init.find(std::string(name));
        return it == init.end() ? fallback : it->second;
    }
    void setInitBool(std::string_view name, bool value) override { init[std::string(name)] = value; }
    TConfigSection* configSection(const std::string&) override { return nullptr; }

    // The request pump's next cycle.
    void runPostedClick()
    {
        auto click = std::move(pending);
        pending = nullptr;
        if (click)
            click();
    }
    std::vector<std::string> takeSpoken() { return std::exchange(spoken, {}); }
};

} // namespace qv::test
