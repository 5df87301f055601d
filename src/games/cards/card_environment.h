// What a card table needs beyond its board: the game it plays on (none outside
// a table-game interface), the interface's images and the sounds of the
// application and of the main interface. The table's script binding
// implements it over the interface; tests give a fake.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

class TGame;
class TImageManager;

class CardEnvironment {
public:
    virtual ~CardEnvironment() = default;

    // The table-game interface's game; null elsewhere.
    virtual TGame* game() = 0;
    virtual bool isTableGame() const = 0;
    // The game has started (its status says so).
    virtual bool gameStarted() const = 0;
    // The text of a language key in the number form of n ("%d card[s]").
    virtual std::string langNumber(std::string_view key, std::int64_t n) = 0;
    // The interface's image cache, for the card faces and backs.
    virtual TImageManager* images() = 0;
    // A sound of the application ("click.ogg") or of the main interface ("card_taken.ogg").
    virtual void playAppSound(std::string_view name) = 0;
    virtual void playMainSound(std::string_view name) = 0;
};

} // namespace qv
