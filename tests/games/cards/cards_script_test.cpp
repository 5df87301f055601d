// A script plays a small card game through the host API: it builds its table
// when the game registers, takes a card from the deck when the player clicks
// it, and hears of the pile's new card when the service's list arrives.
#include "card_world.h"

#include "engine/script.h"
#include "games/api/cards_api.h"
#include "scripthost/api/api_registrar.h"
#include "scripthost/api/controls_api.h"
#include "scripthost/controls/crosscontrols_basic.h"

#include <QCoreApplication>

namespace qv::test {
namespace {

// A CardWorld with a compiled script bound to the controls and cards APIs. The test calls
// makeGame, then registerApi, then run, so the ports read host, boardEnvironment and
// cardEnvironment after the game exists.
class CardScripts : public CardWorld {
protected:
    void registerApi()
    {
        // Each error the API reports is kept as "place: message"; Probe's refusal is checked here,
        // where it lands instead of failing the call.
        ApiRegistrar registrar(script, [this](const std::string& place, const std::string& message) {
            reports.push_back(place + ": " + message);
        });
        ControlPorts controls;
        controls.host = &host;
        controls.registry = &host.reg;
        // Every control gets the name "test_0", and adopt files script-made objects under that
        // same name in the host registry.
        controls.uniqueName = [] { return std::string("test_0"); };
        controls.mayFocus = [] { return true; };
        controls.delayNextSpeech = [] {};
        ApiBindings b;
        ControlsApi(controls).bind(b);
        CardsApiPorts ports;
        ports.host = &host;
        ports.board = boardEnvironment;
        ports.cards = cardEnvironment;
        // The script value is taken before the move, because object is empty once std::move hands
        // it to the registry.
        ports.adopt = [this](std::unique_ptr<TScriptObject> object) {
            engine::Variant value = object->scriptValue();
            host.reg.add("test_0", std::move(object));
            return value;
        };
        CardsApi(ports).bind(b);
        // Every part is registered from the one ApiBindings b, which holds both the controls and
        // the cards bindings.
        for (const char* part : {"types", "functions", "controls", "surface", "board", "cards"})
            registrar.registerPart(part, b);
        // Print appends its argument to printed, so the tests compare the script's output in the
        // order it ran.
        script.addFunction("procedure Print(const s: string);", [this](engine::HostCall& c) {
            printed.push_back(c.args[0].toString());
            return engine::Variant();
        });
        // The panel is exposed as Form; the script's main block builds its TCardTable on it.
        form = host.make<TPanel>(&host.window, ControlLayout{}, &host);
        script.addObject("Form", form->scriptValue());
    }

    // Returns an empty string on success, so ASSERT_EQ(run(...), "") shows the script's message
    // and position on failure. execute only runs after a successful build, because of the
    // short-circuit.
    std::string run(const std::string& source)
    {
        script.setLines(source);
        if (!script.build() || !script.execute())
            return script.errorMessage() + " at " + script.errorPos();
        return {};
    }

    engine::TfsScript script;
    TPanel* form = nullptr;
    std::vector<std::string> reports, printed;
};

// The main block only makes the table and hooks Prepare; the deck, the group and their handlers
// exist only once the game fires onPrepare. Probe looks up ' MY ' to provoke the table's refusal.
const char* const HighCard = R"(
var Table: TCardTable; Deck: TDeckCards; Pile: TGroupCards;

procedure Take(Sender: TObject);
var Card: TCard;
begin
  Card := TCard(Sender);
  Print('take ' + Card.Caption);
  if not Card.moveTo(Pile) then Print('refused');
end;

procedure PileChanged(Sender: TObject);
begin
  Print('pile ' + IntToStr(Pile.count) + ' ' + Pile.Cards[Pile.count - 1].Caption);
end;

procedure Prepare(Sender: TObject);
begin
  Deck := Table.addDeck(nil, 1, 'deck');
  Pile := Table.addGroup('table');
  Deck.onClickCard := @Take;
  Pile.onChanged := @PileChanged;
  Print('ready ' + IntToStr(Table.countDecks));
end;

procedure Probe;
begin
  if Table.Items[' MY '] = nil then Print('none');
end;

begin
  Table := TCardTable.Create(Form, '');
  Table.onPrepare := @Prepare;
end.
)";

TEST_F(CardScripts, APlayerTakesACardFromTheDeck)
{
    makeGame();
    registerApi();
    ASSERT_EQ(run(HighCard), "");
    ASSERT_EQ(game->CardTable() != nullptr, true);
    // Registering the parameters fires onPrepare, which is why "ready 1" is printed only now and
    // not by run.
    game->RegisterParams();
    EXPECT_EQ(printed, (std::vector<std::string>{"ready 1"}));
    table = dynamic_cast<TCardTable*>(game->CardTable());
    ASSERT_TRUE(table);

    // The second code is built by EncodeCardCode, and the expected lines show it as the King
    // Hearts.
    serviceWrites("deck", "9216|" + std::to_string(cards::EncodeCardCode(1, 13, 3, 0)));
    TCustomCards* deck = table->GetItem(std::string("deck"));
    ASSERT_EQ(deck->count(), 2);
    deck->card(1)->ItemClicked(true);
    // Take moved card 1 to the pile: the command names deck index 1 and position -1, and the local
    // rewrite leaves the deck list with only the first code.
    EXPECT_EQ(queue(), "move#default#deck#1#default#table#-1");
    EXPECT_EQ(printed, (std::vector<std::string>{"ready 1", "take King Hearts", "pile 1 King Hearts"}));
    EXPECT_EQ(list("deck").AsString(), "9216");

    // While the service works through the queue, a click waits; once the
    // service has taken the queue it is made, not lost.
    table->afterSave();
    // After afterSave the click is held, so printed stays at three lines. Clearing o__ in section
    // c__ hands the queue back, and the posted events then deliver the held click.
    deck->card(0)->ItemClicked(true);
    EXPECT_EQ(printed.size(), 3u);
    game->Sections("c__").FindParam("o__")->SetValue(TConfigValue(std::string()));
    QCoreApplication::sendPostedEvents();
    ASSERT_GE(printed.size(), 4u);
    EXPECT_EQ(printed[3].rfind("take ", 0), 0u) << printed[3];

    // Probe itself returns true; the refusal goes to reports, prefixed with the class name.
    EXPECT_TRUE(script.callProcedure("Probe", {}));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("Custom cards 'my' not allowed!"), std::string::npos) << reports[0];
    EXPECT_EQ(reports[0].rfind("TCardTable.", 0), 0u) << reports[0];
}

} // namespace
} // namespace qv::test
