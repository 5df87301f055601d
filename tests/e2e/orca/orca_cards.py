"""What Orca says to a blind player choosing a card: Alice, whose qv Orca reads,
opens a table of High Card, Bob (a second qv that Orca does not hear) joins and
plays, Alice starts the game (Orca reading the table and her cards and qv saying
whose turn it is, each said to its end), and in her own cards every Right and Left must
read the card it lands on, not only the first one (Right on the last card reads
it again); where-am-I reads it again. Then the game is played to its end: each
card Alice plays leaves the focus on a card still in her hand, read as it takes
the focus, and Return plays the card where-am-I names. Before that, the board of
the Three in a row dialog: every arrow reads its cell, and Escape closes the
dialog.

Arguments: the qv program and the local service's folder. Exit 0 when all is
heard right, 1 with a report when not, 77 when Orca cannot run here.
QV_ORCA_KEEP=1 keeps the scratch folder (transcript, Orca's debug log).
"""

import re
import sys

from orca_session import Failure, main
from orca_table import TableCheck

VALUES = r"(Nine|Ten|Jack|Queen|King|Ace)"
SUITS = r"(Clubs|Diamonds|Hearts|Spades)"
CARD = VALUES + " " + SUITS
YOUR_TURN = r"Your turn: choose a card of yours and press Enter\.?"


class Cards(TableCheck):
    def steps(self):
        self.alice_signs_in()
        self.rows()
        self.main_window("back at the main window")
        self.open_table("ctrl+h", "High Card", self.first_setting)
        self.bob_joins("High Card")
        self.alice_picks_both("High Card")
        self.start()
        self.choose()
        self.play()

    def first_setting(self):
        """The setting the page starts on (Rounds, 3) is replaced by what is
        typed, as one reached by Tab: a 3 typed keeps 3 rounds, where an
        appended 33 would be refused when Enter confirms the settings."""
        s = self.s
        self.step("3 typed at the first setting", lambda: s.keys("3"), [], seconds=5)

    def start(self):
        """Enter starts the game: the own cards take the focus, and Orca reads
        the table and the cards while qv says the deal and that it is Alice's
        turn. Said as slowly as aloud, neither cuts the other."""
        s = self.s
        self.started_at = s.mark()
        self.step_aloud("Enter starts the game", lambda: s.keys("Return"),
                        [r"Card table,? canvas\.?", r"My, \d cards?\.?", r"Each player gets 3 cards\.?", YOUR_TURN])

    def choose(self):
        s = self.s
        # The own cards take the focus when they are dealt; their faces come a
        # moment later (a card not yet shown reads "Back"): Home until the
        # first face is read, then the arrows walk them.
        card = r"(list item,? )?" + CARD + r"( \d (out )?of \d)?\.?"
        said = []
        for _ in range(10):
            heard = self.step("Home to the first card", lambda: s.keys("Home"), [], seconds=3)
            found = [re.search(CARD, line).group(0) for line in heard if re.fullmatch(card, line)]
            if found:
                said.append(found[-1])
                break
        if not said:
            self.problems.append("Home in the own cards never read a card")
            return
        # The own cards took the focus as they came: their name is heard, once.
        names = [line for line in s.spoken()[self.started_at:] if re.fullmatch(r"My, \d cards?\.?", line)]
        if len(names) != 1:
            self.problems.append(f"the own cards' name was heard {len(names)} times as the game started: {names}")
        for title, key in (("Right to the second card", "Right"), ("Right to the third card", "Right"),
                           ("Right on the last card reads it again", "Right"),
                           ("Left back to the second card", "Left"), ("Left back to the first card", "Left")):
            heard = self.step(title, lambda: s.keys(key), [card])  # noqa: B023
            said.append(next((re.search(CARD, line).group(0) for line in heard if re.fullmatch(card, line)), None))
        # Three different cards, the last again at the end, and Left retraces them.
        if None not in said and (len(set(said[:3])) != 3 or said[3:] != [said[2], said[1], said[0]]):
            self.problems.append(f"the cards read do not follow the moves: {said}")
        self.step("where am I", lambda: s.keys("KP_Enter"), [r".*\b" + CARD + r"\b.*"])
        self.hand = said[:3]

    def alice_asked(self, since):
        return any(re.fullmatch(YOUR_TURN, line) for line in self.s.spoken()[since:])

    def play(self):
        """The game to its end. Alice plays her middle card: the card now at
        its place takes the focus and is read. At her next turn where-am-I
        names a card still in her hand and Return plays exactly that card; at
        the last, Return plays her last card. Bob, whom nobody hears, plays
        whatever his focus lands on when it is his turn."""
        s = self.s
        if None in self.hand or len(set(self.hand)) != 3:
            self.problems.append(f"not played: the own cards were not read: {self.hand}")
            return
        left = list(self.hand)
        asked_since = 0  # Alice's last answer to being asked
        end_mark = s.mark()
        for turn in range(12):  # each turn is Bob's move or Alice's; six moves in all
            if not left:
                break
            if not self.alice_asked(asked_since):
                if not self.bob_plays(asked_since):
                    raise Failure(f"turn {turn + 1}: neither Bob played nor Alice was asked\n" + s.report())
                continue
            asked_since = end_mark = s.mark()
            if len(left) == 3:
                self.step("Right to the middle card", lambda: s.keys("Right"), [self.card(left[1])])
                chosen = left[1]
                # The card that comes to its place takes the focus and is read.
                self.step("Return plays the middle card", lambda: s.keys("Return"),
                          [r"Alice plays " + chosen + r"\b.*", self.card(left[2])], seconds=20)
            else:
                heard = self.step("where am I before playing", lambda: s.keys("KP_Enter"), [r".*\b" + CARD + r"\b.*"])
                named = [re.search(CARD, line).group(0) for line in heard if re.search(CARD, line)]
                chosen = named[0] if named else None
                if chosen not in left:
                    self.problems.append(f"where-am-I named {chosen}, not a card in the hand {left}")
                    return
                self.step(f"Return plays {chosen}", lambda: s.keys("Return"),  # noqa: B023
                          [r"Alice plays " + chosen + r"\b.*"], seconds=20)
            left.remove(chosen)
        if left:
            self.problems.append(f"the game did not come to Alice's last card: {left} left")
            return
        # Bob may still have his last card to play.
        ended = s.wait_for_speech(r"\b(wins the game|draw)\b", end_mark, 10)
        if not ended and self.bob_plays(s.mark()):
            ended = s.wait_for_speech(r"\b(wins the game|draw)\b", end_mark, 30)
        if not ended:
            self.problems.append("the game's end was not heard")

    bob_answered = 0  # Bob's speech log lines before his last play

    def bob_plays(self, asked_since):
        """Bob's turn, or Alice's on its way: once his qv has asked him, Bob
        plays whatever his focus lands on, with one Return; or Alice is asked.
        Whether one of them happened; a play his qv lost is a failure."""
        s = self.s

        def bob_asked():
            return any(re.fullmatch(YOUR_TURN, line) for line in s.partner_said("bob")[self.bob_answered:])
        if not s.wait_until(lambda: bob_asked() or self.alice_asked(asked_since), 60):
            return False
        if not bob_asked():
            return True
        self.bob_answered = len(s.partner_said("bob"))
        mark = s.mark()
        self.step("Bob plays", lambda: (s.partner_window("bob", r"^High Card", 40), s.keys("Right", "Return")),
                  [], seconds=1, listen=1)
        if not s.wait_until(lambda: any(line.startswith("Bob plays ") for line in s.spoken()[mark:]), 30):
            raise Failure("Bob's Return, once he was asked, played no card\n" + s.report())
        self.step("back at Alice's table", lambda: s.focus_window(r"^High Card"), [])
        return True

    @staticmethod
    def card(name):
        """A card as Orca reads it when it takes the focus."""
        return r"(list item,? )?" + name + r"( \d (out )?of \d)?\.?"

    def rows(self):
        """The Three in a row dialog's board: every arrow reads its cell, once;
        Up and Down keep the column."""
        s = self.s
        self.step("Ctrl+R opens Three in a row", lambda: s.keys("ctrl+r"), [], seconds=20)
        self.step("the dialog", lambda: s.focus_window("Three in a row", 30), [r"Three in a row board,? canvas\.?"])
        self.arrows([("Right", "A2"), ("Right", "B2"), ("Right", "C2"), ("Left", "B2"), ("Down", "B3"),
                     ("Left", "A3"), ("Up", "A2")], "{} empty")
        self.step("Escape closes the dialog", lambda: s.keys("Escape"), [])
        if not s.wait_until(lambda: s.qv_window("Three in a row") is None, 30):
            self.problems.append("Escape did not close the Three in a row dialog")


if __name__ == "__main__":
    sys.exit(main(Cards))
