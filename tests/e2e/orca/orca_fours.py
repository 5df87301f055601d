"""What Orca says to a blind player on a board of Four in a Row: Alice, whose
qv Orca reads, opens a table, Bob (a second qv that Orca does not hear) joins
and plays, Alice starts the game and Tab goes onto the board. The first arrow
there reads a cell of the bottom row, where a disc lands first; every arrow
after it reads the cell it lands on, once, and Up and Down stay in its column.
Then the game goes on: Enter drops Alice's disc and she hears her move and
Bob's turn, once each; Bob drops his in his own qv and Alice, touching no key,
hears his move and her turn. Her window, given back the focus, says where she
is on the board; an arrow onto a disc reads its colour, and where-am-I reads
the cell she is on.

Arguments: the qv program and the local service's folder. Exit 0 when all is
heard right, 1 with a report when not, 77 when Orca cannot run here.
QV_ORCA_KEEP=1 keeps the scratch folder (transcript, Orca's debug log).
"""

import re
import sys

from orca_session import Failure, main
from orca_table import TableCheck

GAME = "Four in a Row"
SPECIAL_MODE = "Special mode: the board speaks, and a click needs a second press"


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
        self.moves()

    def moves(self):
        s = self.s
        self.once("Enter drops a disc in column B", lambda: s.keys("Return"),
                  [r"Alice drops a white disc on B1\.?", r"Turn of Bob\.?"])
        self.once("Bob drops a disc in column C", self.bob_drops_in_c,
                  [r"Bob drops a black disc on C1\.?", r"Your turn, white\.?"], seconds=30)
        # Bob's window took the X focus; a window manager gives it back.
        self.step("back at Alice's table", lambda: s.focus_window("^" + GAME),
                  [GAME + r", table \d+ board,? canvas\.?", r"(.*\b)?B2, empty\b.*"])
        self.arrows([("Down", "B1")], "{}, white")
        self.arrows([("Right", "C1")], "{}, black")
        self.step("where am I", lambda: s.keys("KP_Enter"), [r"(.*\b)?C1, black\b.*"])

    def once(self, title, action, expected, seconds=10):
        """A step whose every expected line must be heard exactly once."""
        heard = self.step(title, action, expected, seconds)
        for pattern in expected:
            times = sum(bool(re.fullmatch(pattern, line)) for line in heard)
            if times > 1:
                self.problems.append(f"{title}: /{pattern}/ was heard {times} times: {heard}")

    def bob_drops_in_c(self):
        """Bob, on his game page, tabs onto his board and drops his disc in
        column C; each key waits for his qv to have taken the one before."""
        s = self.s
        s.partner_control("bob", "^" + GAME, SPECIAL_MODE)
        s.keys("Tab")
        if not s.wait_until(lambda: (s.partner_focus("bob") or ("",))[0] == "Canvas", 30):
            raise Failure(f"Tab did not take Bob onto his board: {s.partner_focus('bob')}")
        said = len(s.partner_said("bob"))
        s.keys("Right", "Right", "Right")
        if not s.wait_until(lambda: "C1, empty" in s.partner_said("bob")[said:], 30):
            raise Failure(f"Bob's arrows did not reach C1: {s.partner_said('bob')[said:]}")
        s.keys("Return")


if __name__ == "__main__":
    sys.exit(main(Fours))
