// A table as the replicated game state sees it: it records what the game asks of
// it (sounds, speech, the status bar, requests) and answers from plain fields.
#pragma once

#include "core/userinfo.h"
#include "games/state/game_owner.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv::test {

// Queries read the plain fields below, and each action appends a tag or text to one of the
// recording vectors. A test sets the fields first and checks the vectors afterwards.
struct FakeGameOwner : TGameOwner {
    // ownId and manager start equal, so the fake is the table's manager until a test changes one
    // of them.
    std::uint32_t ownId = 7;
    std::uint32_t manager = 7;
    TUserInfo* tableUser = nullptr;
    bool outAllowed = true;
    bool drawOpen = false;
    bool hidden = false;
    // Stays -1 until the game calls setMyIndex.
    std::int32_t myIndex = -1;
    std::string status;
    // sent holds the tags of outgoing requests, and calls holds the other notifications in the
    // order they came.
    std::vector<std::string> sounds, spoken, questions, sent, calls;

    std::uint32_t ownUserId() const override { return ownId; }
    std::uint32_t managerId() const override { return manager; }
    bool isManager() const override { return manager == ownId; }
    TUserInfo* myTableUser() const override { return tableUser; }
    std::string tableTitle() const override { return "Table"; }
    std::string tableDescription() const override { return "Description"; }
    bool rulesExist() const override { return false; }
    bool playersOutAllowed() const override { return outAllowed; }
    // The key itself, with the form appended when it is not the first.
    std::string langText(std::string_view key, int form) const override
    {
        // langText("score_of", 2) gives "score_of#2 %s". Keys ending in _of get a %s slot so
        // formatting still has a place for the argument, and form 0 adds no suffix.
        return std::string(key) + (form ? "#" + std::to_string(form) : "") + (key.ends_with("_of") ? " %s" : "");
    }
    void playSound(std::string_view name) override { sounds.emplace_back(name); }
    void speak(const std::string& text) override { spoken.push_back(text); }
    std::string statusBar() const override { return status; }
    void setStatusBar(const std::string& text) override { status = text; }
    void refreshTitle() override { calls.emplace_back("title"); }
    void updatePresence() override { calls.emplace_back("presence"); }
    void setMyIndex(std::int32_t index) override { myIndex = index; }
    bool drawBoxOpen() const override { return drawOpen; }
    // Asking opens the box, so drawBoxOpen reads true until closeDrawBox is called.
    void askDrawQuestion(const std::string& text) override { questions.push_back(text), drawOpen = true; }
    void closeDrawBox() override { drawOpen = false, calls.emplace_back("closedraw"); }
    void resetLastDrawOffer() override { calls.emplace_back("lastdraw"); }
    void gameStarted() override { calls.emplace_back("started"); }
    void gameStopped() override { calls.emplace_back("stopped"); }
    // Sending always succeeds: the comma operator records first, then returns true.
    bool sendConfig() override { return sent.emplace_back("config"), true; }
    bool sendPlayersOut(const std::string& text) override { return sent.push_back("out:" + text), true; }
    void overGame() override { sent.emplace_back("over"); }
    void offerDraw() override { sent.emplace_back("draw"); }
    // hideTable and showTable only flip hidden, which tableHidden reports.
    void hideTable() override { hidden = true; }
    void showTable() override { hidden = false; }
    bool tableHidden() const override { return hidden; }
};

} // namespace qv::test
