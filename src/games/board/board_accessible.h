// The board as screen readers see it. A painted board is one blank widget to
// the accessibility layer, so the board's widget gets an accessible object
// whose children are its regions (lists), each with its items (list items).
// Every region and item is an object of its own: a screen reader reads a move
// of the focus to another one, where it would take a new name of the same
// object for no move at all. The focused region and item are named with the
// text the board announced for them.
#pragma once

#include <string>

class QWidget;

namespace qv {

class TBoard;

// Marks the board's widget so that its accessible object is the board's.
void InstallBoardAccessibility(QWidget& widget, TBoard& board);
// Tells screen readers that the focus moved to the focused item (or region).
// moved: an announced move, which a reader must read even when it lands on
// the object the focus is on.
void NotifyBoardFocus(QWidget& widget, TBoard& board, bool moved);
// Tells screen readers that the focused region or item (`item`) has a new
// name (its caption changed) while the focus stayed where it was.
void NotifyBoardRename(QWidget& widget, TBoard& board, bool item);
// The board's name for screen readers: the caption its script gave it, else
// what the board is (a game's board, the cards).
std::string BoardAccessibleName(QWidget& widget);

} // namespace qv
