// Recording environments of a card table: the board's (English card texts,
// speech, sounds, posted clicks run at once) and the cards' (a game when one
// is given, the built-in card images, sounds).
#pragma once

#include "games/board/board_environment.h"
#include "games/cards/card_environment.h"
#include "scripthost/drawing/image_manager.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qv::test {

// English texts for the keys the card table asks for, with "%d out of %d" kept as a format for the
// caller to fill. A key not listed comes back as itself, so a missing text shows up as its key in
// the recorded speech.
inline std::string englishCardText(std::string_view key)
{
    static const std::map<std::string, std::string, std::less<>> texts = {
        {"_app_card_value_ace", "Ace"},
        {"_app_card_value_two", "Two"},
        {"_app_card_value_king", "King"},
        {"_app_card_value_queen", "Queen"},
        {"_app_card_value_ten", "Ten"},
        {"_app_card_suit_club", "Clubs"},
        {"_app_card_suit_diamond", "Diamonds"},
        {"_app_card_suit_heart", "Hearts"},
        {"_app_card_suit_spade", "Spades"},
        {"_app_hidden_card", "Back"},
        {"_app_selected", "Selected"},
        {"_app_card_deck", "Deck"},
        {"_app_my_cards", "My"},
        {"_app_on_table", "On the table"},
        {"_app_no_cards", "No cards"},
        {"_app_card_table", "Card table"},
        {"_app_out_of", "%d out of %d"},
    };
    const auto it = texts.find(key);
    return it == texts.end() ? std::string(key) : it->second;
}

// Records speech and sounds in order so tests can compare them; speak ignores its flag and number
// arguments.
struct RecordingBoardEnvironment : BoardEnvironment {
    std::vector<std::string> spoken, sounds;
    std::string langText(std::string_view key) override { return englishCardText(key); }
    void speak(const std::string& text, bool, int) override { spoken.push_back(text); }
    void playSound(std::string_view name) override { sounds.emplace_back(name); }
    void beep() override { sounds.emplace_back("beep"); }
    // The click runs inside this call, so its effects are visible as soon as the caller returns,
    // with no event loop to pump.
    void postClick(std::function<void()> click) override { click(); }
    // Every setting reads as the fallback the caller gives, setInitBool stores nothing, and no
    // configuration section is found.
    bool initBool(std::string_view, bool fallback) override { return fallback; }
    int initInt(std::string_view, int fallback) override { return fallback; }
    void setInitBool(std::string_view, bool) override { }
    TConfigSection* configSection(const std::string&) override { return nullptr; }
};

// Card side of the environment; the image cache shares the test's tick source.
struct RecordingCardEnvironment : CardEnvironment {
    explicit RecordingCardEnvironment(TickSource& ticks)
        : imageCache(ticks)
    { }
    // game() answers null until a test sets this. The programs that set it clear it again before
    // their game is destroyed.
    TGame* theGame = nullptr;
    bool tableGame = false;
    // True by default, so the table behaves as if the game is already under way.
    bool started = true;
    TImageManager imageCache;
    std::vector<std::string> sounds;

    TGame* game() override { return theGame; }
    bool isTableGame() const override { return tableGame; }
    bool gameStarted() const override { return started; }
    std::string langNumber(std::string_view key, std::int64_t n) override
    {
        // Only n changes the result: 1 gives "1 card" and 3 gives "3 cards", whatever the key.
        return std::to_string(n) + (n == 1 ? " card" : " cards") + (key.empty() ? "" : "");
    }
    TImageManager* images() override { return &imageCache; }
    // App sounds and main sounds go to the same list, so the order across both is kept but not
    // which kind each was.
    void playAppSound(std::string_view name) override { sounds.emplace_back(name); }
    void playMainSound(std::string_view name) override { sounds.emplace_back(name); }
};

} // namespace qv::test
