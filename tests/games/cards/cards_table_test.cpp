// Cards, groups and the table together: lists from the service, commands and
// the local rewrite of lists, animations on the stepped clock, the layout of
// groups, and what hostile names, ids and paths come to.
#include "card_world.h"

#include "games/cards/card_list.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QTest>

namespace qv::test {
namespace {

class Cards : public CardWorld {
protected:
    // A table game whose table holds a deck and a group "table".
    std::pair<TDeckCards*, TGroupCards*> deckAndPile()
    {
        makeGame();
        makeTable();
        TDeckCards* deck = nullptr;
        TGroupCards* pile = nullptr;
        registerGame([&] {
            deck = table->addDeck({}, 1, "deck");
            pile = table->addGroup("table");
        });
        return {deck, pile};
    }
};

std::vector<std::string> captions(TCustomCards& group)
{
    std::vector<std::string> out;
    for (int i = 0; i < group.count(); ++i)
        out.push_back(group.card(i)->Caption());
    return out;
}

TEST_F(Cards, DecksAndHandsFollowTheCodesTheServiceSends)
{
    makeGame();
    makeTable();
    TDeckCards* deck = nullptr;
    TPlayerCards *mine = nullptr, *bob = nullptr;
    registerGame([&] {
        deck = table->addDeck({}, 1, "deck");
        mine = table->addPlayer(game->GetPlayer(1));
        bob = table->addPlayer(game->GetPlayer(2));
    });
    ASSERT_TRUE(deck && mine && bob);
    EXPECT_TRUE(mine->ownHand());
    EXPECT_FALSE(bob->ownHand());
    EXPECT_EQ(bob->GetName(), "p__2");

    // Two aces of clubs (the second with data 1) and a card whose face is hidden.
    serviceWrites("deck", "9216|140289|5");
    EXPECT_EQ(captions(*deck), (std::vector<std::string>{"Ace Clubs", "Ace Clubs", "Back"}));
    EXPECT_EQ(deck->card(1)->data(), 1);
    EXPECT_EQ(deck->card(2)->id(), 5);
    EXPECT_EQ(table->findCardByID(5), deck->card(2));
    ASSERT_EQ(deck->region()->count(), 3);
    EXPECT_EQ(deck->region()->item(2)->name(), "5");
    EXPECT_EQ(deck->region()->item(0)->caption(), "Ace Clubs");

    // The card goes to bob's hand: the same card, now his, without an item.
    TCard* hidden = deck->card(2);
    serviceWrites("p__2", "5");
    serviceWrites("deck", "9216|140289");
    EXPECT_EQ(hidden->owner(), bob);
    EXPECT_EQ(hidden->previousOwner(), deck);
    EXPECT_EQ(hidden->item(), nullptr);
    EXPECT_EQ(deck->count(), 2);
    EXPECT_EQ(bob->implodeIDS(false, "|"), "5");
    // Made known by a code, the king of hearts with data 3 turns over on the table.
    serviceWrites("p__2", std::to_string(cards::EncodeCardCode(5, 13, 3, 3)));
    settle();
    EXPECT_TRUE(hidden->faceUp());
    EXPECT_EQ(hidden->Caption(), "King Hearts");
    EXPECT_TRUE(bob->cardExists(0, 3));
    EXPECT_FALSE(bob->cardExists(12, 0));
    EXPECT_EQ(table->cardCount(), 3);
}

TEST_F(Cards, CommandsRewriteTheListsLocallyAndWaitForTheService)
{
    const auto [deck, pile] = deckAndPile();
    serviceWrites("deck", "1|2|5|6");
    serviceWrites("table", "3|4");
    table->findCardByID(6)->setSelected(true);

    EXPECT_TRUE(table->MoveCards(deck, {5, 6}, pile, 0));
    EXPECT_EQ(list("deck").AsString(), "1|2");
    EXPECT_EQ(list("table").AsString(), "6|5|3|4");
    EXPECT_EQ(pile->implodeIDS(false, ","), "6,5,3,4");  // the lists were read back
    EXPECT_FALSE(table->MoveCards(deck, {9}, pile, -1)); // not in the deck: nothing queued
    EXPECT_TRUE(table->findCardByID(1)->moveTo(pile, -1));
    EXPECT_EQ(list("table").AsString(), "6|5|3|4|1");
    EXPECT_EQ(queue(), "move#default#deck#5|6#default#table#0/move#default#deck#1#default#table#-1");

    // Once saved, the queue belongs to the service until it empties it.
    table->afterSave();
    EXPECT_FALSE(table->canMove());
    EXPECT_FALSE(pile->moveTo(deck, -1, false));
    EXPECT_FALSE(deck->Sort(0));
    EXPECT_EQ(list("table").AsString(), "6|5|3|4|1");
    game->Sections("c__").SetParam("o__", TConfigValue(std::string()));
    EXPECT_TRUE(table->canMove());
    EXPECT_TRUE(pile->Sort(2));
    EXPECT_EQ(queue(), "sort#default#table#2");
}

TEST_F(Cards, DataWordsTravelAsCommandsUnlessTheDeckIsReadOnly)
{
    const auto [deck, pile] = deckAndPile();
    serviceWrites("table", "9216");
    TCard* ace = pile->card(0);
    ace->SetDataByScript(0x7FFF);
    ace->SetDataByScript(0x7FFF); // unchanged: nothing more
    EXPECT_EQ(queue(), "data#default#table#0#32767");
    TDeckCards* chips = table->addDeckEx("chips", "back1", "", {});
    TCard* chip = chips->addCard("chip", 5, {}, 1, true);
    EXPECT_EQ(chip->name(), "chip");
    try {
        chip->SetDataByScript(6);
        ADD_FAILURE();
    } catch (const TScriptError& e) {
        EXPECT_STREQ(e.what(), "Can't change read only property.");
    }
    EXPECT_EQ(chip->data(), 5);
}

// The own cards may take the focus while another page shows and the table has
// not been laid out yet: the user hears what the group is called, never its
// inner name.
TEST_F(Cards, GroupsAreCalledByTheirCaptionsBeforeTheTableIsLaidOut)
{
    host.window.hide();
    makeGame();
    makeTable();
    TGroupCards *mine = nullptr, *pile = nullptr;
    registerGame([&] {
        mine = table->addMyCards();
        pile = table->addGroup("table");
    });
    ASSERT_FALSE(table->surfaceSized());
    EXPECT_EQ(mine->region()->caption(), "My No cards!");
    EXPECT_EQ(pile->region()->caption(), "On the table No cards!");
    serviceWrites("table", "9216");
    EXPECT_EQ(pile->region()->caption(), "On the table");
}

TEST_F(Cards, HandsShowTheirCardCountAndLetGoOfSeatsOnAReset)
{
    makeGame();
    makeTable();
    TPlayerCards* bob = nullptr;
    TDeckCards* deck = nullptr;
    registerGame([&] {
        deck = table->addDeck({}, 1, "deck");
        bob = table->addPlayer(game->GetPlayer(2));
    });
    serviceWrites("p__2", "3|4");
    settle();
    ASSERT_EQ(bob->region()->count(), 1);
    EXPECT_EQ(bob->region()->item(0)->name(), "numcards");
    EXPECT_EQ(bob->region()->item(0)->caption(), "2 cards");
    EXPECT_EQ(bob->region()->caption(), "bob");
    EXPECT_EQ(bob->GetFormattedValueOfParam(" NumCards "), "2 cards");
    table->showNumOfCards = false;
    EXPECT_EQ(bob->GetFormattedValueOfParam("numcards"), "*");

    // Moving every hand's cards back to the deck.
    EXPECT_TRUE(table->movePlayerCardsTo(deck));
    EXPECT_EQ(list("deck").AsString(), "3|4");
    EXPECT_EQ(list("p__2").AsString(), "");

    game->Reset();
    EXPECT_EQ(bob->player(), nullptr);
    EXPECT_EQ(bob->configCardsStr(), nullptr);
    EXPECT_FALSE(table->QueueCommand("shuffle#default#deck"));
}

TEST_F(Cards, AFocusedParameterRowTellsTheHandAndKeepsTheRowAcrossHands)
{
    makeGame();
    makeTable();
    TPlayerCards *alice = nullptr, *bob = nullptr;
    registerGame([&] {
        table->addDeck({}, 1, "deck");
        alice = table->addPlayer(game->GetPlayer(1));
        bob = table->addPlayer(game->GetPlayer(2));
    });
    for (TPlayerCards* hand : {alice, bob}) {
        TConfigParam* nickname = hand->player()->FindParam("nickname");
        nickname->OnFormat = [](TConfigParam& param, std::string& text) { text = param.AsString(); };
        hand->addParam(nickname);
    }
    std::vector<std::pair<TConfigParam*, std::string>> focused;
    bob->OnFocusParam = [&](TConfigParam* param, std::string& speak) {
        focused.emplace_back(param, speak);
        speak = "Bob holds " + speak;
    };
    serviceWrites("p__2", "3|4");
    settle();
    ASSERT_EQ(bob->region()->count(), 2);

    bob->region()->item(1)->setFocus();
    bob->region()->item(0)->setFocus();
    ASSERT_EQ(focused.size(), 2u);
    EXPECT_EQ(focused[0], std::make_pair(static_cast<TConfigParam*>(nullptr), std::string("2 cards")))
        << "the card count is no parameter of the seat";
    EXPECT_EQ(focused[1].first, game->GetPlayer(2)->FindParam("nickname"));
    EXPECT_EQ(focused[1].second, "bob");
    EXPECT_EQ(table->itemAnnouncement().rfind("Bob holds bob", 0), 0u) << table->itemAnnouncement();
    EXPECT_EQ(alice->region()->defaultIndex(), 0);

    // Moving to Alice's hand lands on the row last focused in Bob's.
    bob->region()->item(1)->setFocus();
    EXPECT_EQ(alice->region()->defaultIndex(), 1);
    EXPECT_EQ(bob->region()->defaultIndex(), 1);
    alice->region()->item(0)->setFocus();
    EXPECT_EQ(focused.size(), 3u) << "Alice's hand has no handler of its own";
    EXPECT_EQ(bob->region()->defaultIndex(), 0);
}

TEST_F(Cards, ShuffleHidesTheFacesUntilTheServiceAnswers)
{
    makeGame();
    makeTable();
    TDeckCards* deck = nullptr;
    registerGame([&] { deck = table->addDeck({}, 1, "deck"); });
    serviceWrites("deck", std::to_string(cards::EncodeCardCode(2, 3, 1, 0)) + "|"
                              + std::to_string(cards::EncodeCardCode(1, 4, 2, 0)) + "|5");
    deck->Shuffle();
    EXPECT_EQ(list("deck").AsString(), "1|2|5");
    EXPECT_EQ(queue(), "shuffle#default#deck");
    EXPECT_EQ(deck->card(0)->Caption(), "Back");
}

TEST_F(Cards, DealtCardsFlyToTheirPlaceOnTheSteppedClock)
{
    const auto [deck, pile] = deckAndPile();
    std::vector<std::string> moved;
    pile->OnMovedCard = EventHandler([&](EventArgs&) { moved.push_back("pile"); });
    serviceWrites("deck", "9216|140289");
    settle();
    EXPECT_EQ(deck->region()->place().width, 600); // one deck and one group side by side
    TCard* second = table->findCardByID(1);
    ASSERT_TRUE(second->item());
    EXPECT_FALSE(second->moving());

    // Both cards are dealt at once: the first flies at once, the second 100 ms later.
    serviceWrites("table", "9216|140289");
    serviceWrites("deck", "");
    table->Refresh();
    ASSERT_TRUE(second->moving());
    EXPECT_TRUE(second->item()->place().moving); // the surface draws it meanwhile
    EXPECT_EQ(cardEnvironment->sounds, (std::vector<std::string>{"card_taken.ogg"}));
    host.clock.advance(60);
    EXPECT_EQ(cardEnvironment->sounds.size(), 1u);
    host.clock.advance(60);
    EXPECT_EQ(cardEnvironment->sounds.size(), 2u);
    EXPECT_TRUE(moved.empty());
    host.clock.advance(500);
    EXPECT_FALSE(second->moving());
    EXPECT_EQ(moved, (std::vector<std::string>{"pile", "pile"}));
    const BoardPlace& place = second->item()->place();
    EXPECT_EQ(second->lastRect(),
              (CardRect{second->item()->absLeft(), second->item()->absTop(), place.width, place.height}));
}

TEST_F(Cards, ScreenReadersHearTheFocusedGroupAndCard)
{
    makeGame();
    makeTable();
    TDeckCards* deck = nullptr;
    registerGame([&] { deck = table->addDeck({}, 1, "deck"); });
    serviceWrites("deck", "9216|" + std::to_string(cards::EncodeCardCode(1, 12, 2, 0)));
    settle();
    QAccessibleInterface* board = QAccessible::queryAccessibleInterface(table->native());
    ASSERT_TRUE(board);
    deck->card(1)->setFocus();
    // The group is a list of its own, each card a list item of its own.
    ASSERT_EQ(board->childCount(), 1);
    QAccessibleInterface* group = board->child(0);
    EXPECT_EQ(group->role(), QAccessible::List);
    EXPECT_EQ(group->text(QAccessible::Name).toStdString(), "Deck, 2 cards") << "entering tells the count";
    ASSERT_EQ(group->childCount(), 2);
    QAccessibleInterface* queen = group->child(1);
    EXPECT_EQ(board->focusChild(), queen);
    EXPECT_EQ(queen->text(QAccessible::Name).toStdString().rfind("Queen Diamonds", 0), 0u);
    EXPECT_TRUE(deck->card(1)->isFocused());
    EXPECT_EQ(table->focusedGroup(), deck);
    deck->card(0)->setSelected(true);
    deck->card(0)->setFocus();
    EXPECT_NE(board->focusChild(), queen) << "another card is another object";
    EXPECT_EQ(board->focusChild(), group->child(0));
    EXPECT_EQ(group->child(0)->text(QAccessible::Name).toStdString().rfind("Selected Ace Clubs", 0), 0u);
    // Without a caption the table is called what it is.
    EXPECT_EQ(board->text(QAccessible::Name).toStdString(), "Card table");
}

// A script that focuses the own cards as the game page comes leaves no card
// current: Return there plays nothing the player has not heard. It makes the
// card an arrow would land on current, as the arrows say it; the next Return
// plays that card.
TEST_F(Cards, ReturnOnAGroupWithoutACurrentCardNamesOneAndPlaysNothing)
{
    makeGame();
    makeTable();
    TGroupCards* mine = nullptr;
    registerGame([&] { mine = table->addMyCards(); });
    game->Sections("r__")
        .FindParam("datadefault__")
        ->SetValue(TConfigValue(std::to_string(cards::EncodeCardCode(1, 12, 2, 0)) + "|"
                                + std::to_string(cards::EncodeCardCode(2, 1, 1, 0))));
    settle();
    ASSERT_EQ(mine->count(), 2);
    std::vector<std::string> played;
    mine->OnClickCard = EventHandler([&played](EventArgs& args) {
        played.push_back(qobject_cast<TCard*>(std::get<TScriptObject*>(args[0]))->Caption());
    });
    mine->setFocus();
    ASSERT_EQ(table->focusedGroup(), mine);
    QTest::keyClick(table->native(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(played.empty());
    EXPECT_TRUE(mine->card(0)->isFocused());
    EXPECT_EQ(table->itemAnnouncement(), mine->card(0)->Caption() + " 1 out of 2");
    QTest::keyClick(table->native(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(played, std::vector<std::string>{mine->card(0)->Caption()});
}

TEST_F(Cards, GroupsShareTheTableByTheLayoutTable)
{
    makeTable();
    TDeckCards* deck = table->addDeckEx("deck", "back1", "cards\\", {});
    std::vector<TGroupCards*> groups = {table->addGroup("a"), table->addGroup("b"), table->addGroup("c")};
    settle();
    EXPECT_EQ(deck->region()->place().rect(), QRect(0, 0, 300, 600));
    EXPECT_EQ(groups[2]->region()->place().rect(), QRect(900, 0, 300, 600));

    // A deck placed by the script leaves the others to the layout.
    deck->SetBounds(0, 0, 50, 50);
    table->minWidthOfGroupCard = 2147483647; // a hostile minimum only narrows the search
    settle();
    EXPECT_EQ(deck->region()->place().rect(), QRect(0, 0, 50, 50));
    EXPECT_EQ(groups[0]->region()->place().width, 1200);
    EXPECT_EQ(groups[0]->region()->place().height, 200);
}

TEST_F(Cards, HostileNamesIdsAndPathsAreRefused)
{
    EXPECT_THROW(makeTable("a#b"), TScriptError);
    makeTable();
    EXPECT_EQ(table->tableName(), "default");
    for (const char* bad : {"a#b", "p/1", "x|y", "{x}", "a,b", "a b"})
        EXPECT_THROW(table->addGroup(bad), TScriptError) << bad;
    TDeckCards* deck = table->addDeckEx("deck", "back1", "", {});
    EXPECT_EQ(table->GetItem(std::string(" DECK ")), deck);
    for (const char* name : {" MY ", "my"}) {
        try {
            table->GetItem(std::string(name));
            ADD_FAILURE() << name;
        } catch (const TScriptError& e) {
            EXPECT_STREQ(e.what(), "Custom cards 'my' not allowed!");
        }
    }
    EXPECT_THROW(table->GetItem(std::string("nothing")), TScriptError);
    EXPECT_THROW(table->GetItem(std::int64_t{7}), TScriptError);
    EXPECT_THROW(deck->card(0), TScriptError);
    EXPECT_EQ(table->findCardByID(-1), nullptr);
    EXPECT_EQ(table->findCardByID(5000), nullptr);

    // The table holds 1024 cards; the next is refused.
    deck->addCard("chip", 0, {}, 1024, false);
    EXPECT_EQ(table->cardCount(), 1024);
    EXPECT_THROW(deck->addCard("chip", 0, {}, 1, false), TScriptError);

    // Images stay inside the interface's folder: a path out of it finds none,
    // and a group without a back image lays out no card.
    TDeckCards* outside = table->addDeckEx("outside", "passwd", "..\\..\\etc\\", {});
    EXPECT_EQ(table->CardImage(cards::CardImageFile(outside->path, outside->deck, outside->back)), nullptr);
    EXPECT_TRUE(outside->CardSize().isEmpty());
    EXPECT_TRUE(outside->CardPlaces(3).empty());
}

} // namespace
} // namespace qv::test
