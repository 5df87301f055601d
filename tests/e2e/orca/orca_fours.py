"""What Orca says to a blind player on a board of Four in a Row: Alice, whose
qv Orca reads, opens a table, Bob (a second qv that Orca does not hear) joins
and plays, Alice starts the game and Tab goes onto the board. The first arrow
there reads a cell of the bottom row, where a disc lands first; every arrow
after it reads the cell it lands on, once, and Up and Down stay in its column.

Arguments: the qv program and the local service's folder. Exit 0 when all is
heard right, 1 with a report when not, 77 when Orca cannot run here.
QV_ORCA_KEEP=1 keeps the scratch folder (transcript, Orca's debug log).
"""

import sys

from orca_session import main
from orca_table import TableCheck

GAME = "Four in a Row"


class Fours(TableCheck):
    def steps(self):
        s = self.s
        self.alice_signs_in()
        self.open_table("ctrl+f", GAME)
        self.bob_joins(GAME)
        self.alice_picks_both(GAME)
        # The game page takes the focus at its first control. The speech
        # splits qv's line at its sentences.
        self.step("Enter starts the game", lambda: s.keys("Return"),
                  [r"The game starts\.", r"\s*White begins\.?", r"Special mode\b.*check box.*"], seconds=30)
        self.step("Tab onto the board", lambda: s.keys("Tab"), [GAME + r", table \d+ board,? canvas\.?"])
        self.arrows([("Right", "A1"), ("Right", "B1"), ("Up", "B2"), ("Up", "B3"), ("Down", "B2")], "{}, empty")


if __name__ == "__main__":
    sys.exit(main(Fours))
