"""Steps of a game at a table, shared by the checks that play one: Alice, whose
qv Orca reads, signs in by herself and opens a table; Bob, a second qv that Orca
does not hear, joins it and wants to play; Alice picks both players.
"""

import re

from orca_session import Check, Failure


class TableCheck(Check):
    heading = "--- what a blind player would miss or hear wrong ---"

    def must(self, title, done):
        if not done:
            raise Failure(f"{title}: did not happen\n" + self.s.report())

    def alice_signs_in(self):
        """qv signs Alice in by her remembered password. Its download window
        takes the focus for a moment after the main window has its title, and
        without a window manager nothing gives it back: the main window gets
        the focus once the welcome is said, after the download."""
        s = self.s
        s.signed_in("alice")
        s.start_qv()
        self.step("signed in", lambda: None, [r"Welcome, Alice\.?"], seconds=60)
        self.main_window("the main window")

    def main_window(self, title):
        """Gives the focus to Alice's main window. A table window's title ends
        with the main window's: only a title that starts so is the main window's."""
        self.step(title, lambda: self.s.focus_window(r"^Nuvik Vuvav - Alice\b", 60), [])

    def open_table(self, key, game, settings=lambda: None):
        """The key in the main window opens a table of the game on its
        settings; `settings` sets them, and Enter confirms them."""
        s = self.s
        self.step(f"{key.title()} opens a table of {game}", lambda: s.keys(key), [], seconds=20)
        self.must("the table window", s.focus_window("^" + game, 40))
        settings()
        self.step("Enter confirms the settings", lambda: s.keys("Return"), [r"Waiting for players\.?"], seconds=20)

    def bob_joins(self, game):
        """Bob joins the newest table, as a viewer, and Shift+Enter in the chat
        history, where he lands, makes him a player-to-be."""
        s = self.s
        s.start_partner("bob")
        joined = []

        def join():
            joined.append(s.partner_joins("bob", "^" + game))
        self.step("Bob joins the table", join, [], seconds=5)
        self.must("Bob joining the table", joined[0])
        self.step("Bob wants to play",
                  lambda: (s.partner_control("bob", "^" + game, "Chat history"), s.keys("shift+Return")),
                  [r"Bob is no longer viewer only\b.*"], seconds=30)

    def alice_picks_both(self, game):
        """Back at the table the focus is in the player list, where Ctrl+A
        picks everybody and moves to Start."""
        s = self.s
        self.step("back at the table", lambda: s.focus_window("^" + game), [r"Alice, Selected\.?"])
        self.step("Ctrl+A picks both players", lambda: s.keys("ctrl+a"), [r"Start the game \(2\).*"])

    def arrows(self, moves, empty_cell):
        """Each (key, cell) of `moves` pressed on a board must read that cell,
        once; `empty_cell` says how an empty cell reads ("{} empty")."""
        for key, cell in moves:
            pattern = r"(.*\b)?" + empty_cell.format(cell) + r"\b.*"
            heard = self.step(f"{key} to {cell}", lambda: self.s.keys(key), [pattern])  # noqa: B023
            if sum(bool(re.fullmatch(pattern, line)) for line in heard) > 1:
                self.problems.append(f"{key} to {cell}: the cell was read twice: {heard}")
