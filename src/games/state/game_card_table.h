// The game's view of a card table that a script attached to it. The card table
// lives among the script's objects; it tells the game when it goes away
// (TGame::SetCardTable(nullptr)). Main thread only.
#pragma once

#include <functional>
#include <string>

namespace qv {

class TConfigParam;
class TConfigSection;
class TGame;

class TGameCardTable {
public:
    virtual ~TGameCardTable() = default;

    // The script assigned the table's OnPrepare event (the table has a command queue).
    virtual bool hasPrepareEvent() const = 0;
    // The change handler of the command queue "c__"."o__".
    virtual void queueChanged(TConfigParam& queue) = 0;
    // The sequence parameter "c__"."s__"; none once its section is gone.
    virtual void setSequenceParam(TConfigParam* sequence) = 0;
    // The table is cleared and its OnPrepare fires.
    virtual void prepare() = 0;
    // The table's own parameters in the game's sections.
    virtual void registerParams(TGame& game) = 0;
    // After the game stored its settings.
    virtual void afterSave() = 0;
    // The seat and private sections are about to be freed: the table and the
    // players' hands forget every section and parameter they hold of the game.
    virtual void detachSections() = 0;
    // A bot's move: the table may prepare the seat's hand from the bot's private
    // part ("v__") before fireEvent runs the script's move, and store it after.
    virtual void botMove(TConfigSection& seat, const std::function<void()>& fireEvent) { (void)seat, fireEvent(); }
    // The last clicked card and its place, for the scripts' diagnostic.
    virtual std::string DebugText() const { return "nil"; }
};

} // namespace qv
