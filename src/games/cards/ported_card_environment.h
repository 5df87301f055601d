// A card environment made of callables, filled by whoever knows the interface
// (the table-game interface, the application's binder) or by a test.
#pragma once

#include "games/cards/card_environment.h"

#include <functional>

namespace qv {

// Any port may be left empty: each override below then answers with a fallback instead of calling
// it.
struct CardEnvironmentPorts {
    std::function<TGame*()> game;
    std::function<bool()> isTableGame;
    std::function<bool()> gameStarted;
    std::function<std::string(std::string_view key, std::int64_t n)> langNumber;
    std::function<TImageManager*()> images;
    std::function<void(std::string_view)> appSound, mainSound;
};

class PortedCardEnvironment final : public CardEnvironment {
public:
    explicit PortedCardEnvironment(CardEnvironmentPorts ports)
        : m_ports(std::move(ports))
    { }

    // Without a game port there is no game, so callers get nullptr.
    TGame* game() override { return m_ports.game ? m_ports.game() : nullptr; }
    // An empty port reads as false, both here and for gameStarted.
    bool isTableGame() const override { return m_ports.isTableGame && m_ports.isTableGame(); }
    bool gameStarted() const override { return m_ports.gameStarted && m_ports.gameStarted(); }
    std::string langNumber(std::string_view key, std::int64_t n) override
    {
        // Without a language port the key is dropped and the number shows as plain digits, e.g. 3
        // gives "3".
        return m_ports.langNumber ? m_ports.langNumber(key, n) : std::to_string(n);
    }
    TImageManager* images() override { return m_ports.images ? m_ports.images() : nullptr; }
    // An empty sound port makes the call a no-op; the main sound below works the same way.
    void playAppSound(std::string_view name) override
    {
        if (m_ports.appSound)
            m_ports.appSound(name);
    }
    void playMainSound(std::string_view name) override
    {
        if (m_ports.mainSound)
            m_ports.mainSound(name);
    }

private:
    CardEnvironmentPorts m_ports;
};

} // namespace qv
