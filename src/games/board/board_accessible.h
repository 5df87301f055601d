// The board as screen readers see it. A painted board is one blank widget to
// the accessibility layer, so the board's widget gets an accessible object
// whose children are the focused region and the focused item, named with the
// text the board announced for them; every move of the focus sends a name
// change and a focus event for the object that now has the focus.
#pragma once

class QWidget;

namespace qv {

class TBoard;

// The two accessible children of a board.
enum class BoardPart { Region, Item };

// Marks the board's widget so that its accessible object is the board's.
void InstallBoardAccessibility(QWidget &widget, TBoard &board);
// Tells screen readers that the focused region or item, or its name, changed.
void NotifyBoardFocus(QWidget &widget, TBoard &board);
// Tells screen readers that the name of the focused region or item changed
// (its caption did) while the focus stayed where it was.
void NotifyBoardRename(QWidget &widget, TBoard &board, BoardPart part);

} // namespace qv
