// The card classes for scripts: the card table (a drawing surface), its card
// groups (decks, hands, other groups) and the cards. Scripts hold weak handles;
// a card or group freed by the table's Clear reads as freed.
#pragma once

#include "scripthost/api/api_registrar.h"

#include <functional>
#include <memory>

namespace qv {

class BoardEnvironment;
class CardEnvironment;
class ConfigApi;
class ControlHost;
class TScriptObject;

struct CardsApiPorts {
    ControlHost* host = nullptr;
    // The game's sections and parameters (seats, card lists) as scripts hold them.
    ConfigApi* config = nullptr;
    std::shared_ptr<BoardEnvironment> board;
    std::shared_ptr<CardEnvironment> cards;
    // Enters a table the script made among the interface's objects.
    std::function<engine::Variant(std::unique_ptr<TScriptObject>)> adopt;
};

class CardsApi {
public:
    explicit CardsApi(CardsApiPorts ports)
        : m_ports(std::move(ports))
    { }
    void bind(ApiBindings& bindings) const;

private:
    void bindTable(ApiBindings& b) const;
    void bindTableFactories(ApiBindings& b) const;
    void bindGroups(ApiBindings& b) const;
    void bindGroupMethods(ApiBindings& b) const;
    void bindDeckAndHand(ApiBindings& b) const;
    void bindCard(ApiBindings& b) const;

    CardsApiPorts m_ports;
};

} // namespace qv
