// An interface that uses cards gets the card classes through the application's
// services: its script builds a card table with a deck and a group, and a
// script error names the table's member.
#include "core/funcs_text.h"
#include "fakes/interface_world.h"
#include "games/api/board_api.h"
#include "games/api/interface_card_binding.h"
#include "games/cards/card_images.h"
#include "games/cards/card_table.h"
#include "hostapi/fake_script_services.h"
#include "hostapi/script_world.h"
#include "scripthost/api/engine_program.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// The board API is bound always, and the card classes only when the interface says it uses cards.
struct CardServices : test::FakeServices {
    void bindDrawing(TCustomInterf& interf, InterfaceApi& api, bool, bool cards) override
    {
        BindBoardApi(interf, api, this);
        if (cards)
            BindInterfaceCardClasses(interf, api, this, {});
    }
};

// Real script engine; the one services object answers as both services and session. The panel is
// sized to show the table.
struct CardInterface : test::PumpedWorld {
    CardServices services;

    void SetUp() override
    {
        cards::AddCardImageResources();
        host.factory.realEngine = true;
        context.services = &services;
        context.session = &services;
        PumpedWorld::SetUp();
        panel.resize(600, 400);
        panel.show();
    }

    // Only error messages are collected; other message types are ignored.
    std::vector<std::string> errors() const
    {
        std::vector<std::string> texts;
        for (const auto& m : host.windows.messages)
            if (m.type == TMessageType::mtError)
                texts.push_back(m.text);
        return texts;
    }
};

// The deck's count and the card's ID and Data are spoken as "stock 2 1 3". The group name 'Table'
// comes back lower-cased, and moveTo fails because no game is attached.
constexpr const char* TableScript = R"(var T: TCardTable; D: TDeckCards; G: TGroupCards; C: TCard;
procedure Probe;
begin
  if T.Items[' My '] = nil then Speech.Text('none');
end;
begin
  T := TCardTable.Create(self, 'solitaire');
  D := T.addDeckEx('stock', 'back2', 'cards\default\');
  C := D.addCard('joker', 3, nil, 2, true);
  G := T.addGroup('Table');
  Speech.Text(T.Items['stock'].Name + ' ' + IntToStr(D.count) + ' ' + IntToStr(C.ID) + ' ' + IntToStr(C.Data));
  Speech.Text(G.Name + ' ' + IntToStr(T.countDecks) + ' ' + T.ValueAndSuitToStr(0));
  if not C.moveTo(G) then Speech.Text('no game, no move');
end.)";

// setUsesCards(true) makes bindDrawing receive cards as true, so the card classes are bound.
TEST_F(CardInterface, AScriptBuildsACardTableThroughTheHostApi)
{
    main->setUsesCards(true);
    std::string text = test::interfacePackage(TableScript);
    main->ParsePackage(text);
    ASSERT_TRUE(pumpUntil(*main, InterfaceState::Running))
        << (host.windows.messages.empty() ? "" : host.windows.messages[0].text);
    EXPECT_TRUE(errors().empty()) << errors()[0];
    TCardTable* table = nullptr;
    // The table is found among the script objects created under this interface's name.
    for (TScriptObject* object : host.factory.objects.objectsOf(main->UniqueName()))
        if (auto* t = qobject_cast<TCardTable*>(object))
            table = t;
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->tableName(), "solitaire");
    EXPECT_EQ(services.spoken(), (std::vector<std::string>{"stock 2 1 3", "table 1", "no game, no move"}));

    // The lookup trims and lower-cases ' My ' and rejects the name, raising exactly one error.
    ASSERT_TRUE(main->program().engineScript()->callProcedure("Probe", {}));
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("Custom cards 'my' not allowed!"), std::string::npos) << errors()[0];
}

} // namespace
} // namespace qv
