"""What Orca says to a blind user of qv, step by step: the first-run settings,
the sign-in form, a wrong password, signing in, the main window with its menu,
status bar and friends, the demo dialog and a table of Stones. Each step
presses keys as the user would and compares what was spoken (by Orca and by qv
through the same speech-dispatcher) with what a sighted user sees on the
screen: every control with its name and role, every value read, nothing read
twice, no language key or raw caption.

Arguments: the qv program and the local service's folder. Exit 0 when all is
heard right, 1 with a report when not, 77 when Orca cannot run here.
QV_ORCA_KEEP=1 keeps the scratch folder (transcript, Orca's debug log).
"""

import re
import sys

from orca_session import Check, Failure, main

# Orca's words for roles, with room for the wording of other Orca versions.
ROLES = {
    "combo": r"combo box",
    "check": r"check box",
    "button": r"(push )?button",
    "edit": r"(text|entry|edit)",
    "password": r"password (text|entry)",
    "slider": r"slider",
    "frame": r"(frame|window)",
    "dialog": r"(dialog|alert)",
    "tree": r"(tree|tree table|list)",
}

# What no user may hear: a language key, an accelerator mark, a control's
# internal name.
RAW = re.compile(r"(^|\s)_app_|~|&\w|\b(lp|rp|ra)[A-Z]")

# What no step may hear: a container the reader cannot name, a field's text
# selected or unselected on the way through, a bare placeholder.
NEVER = [r"\blayered pane\b", r"\bfiller\b", r"\bText unselected\b", r"^selected\.?$", r"^-\.?$"]

# The settings of a new table of Stones, in Tab order: each is read by its
# name, its role and its whole value.
STONES_SETTINGS = [
    ("Stones in the pile", "edit", "15"),
    ("Most stones in one move", "edit", "3"),
]


def phrase(name, role=None, rest=""):
    """A spoken line: the name, then Orca's word for the role, then the rest."""
    pattern = re.escape(name)
    if role:
        pattern += r",?\s+" + ROLES[role]
    if rest:
        pattern += r",?\s+" + rest
    return pattern + r"\.?"


class Walk(Check):
    def step(self, title, action, expected, seconds=10, forbidden=()):
        """Runs the action and checks that each expected line was heard, in
        order, each as a whole spoken line; and that nothing was heard twice or raw."""
        heard = super().step(title, action, expected, seconds)
        for line in heard:
            if RAW.search(line):
                self.problems.append(f"{title}: a raw key or caption was read: {line!r}")
            for pattern in list(forbidden) + NEVER:
                if re.search(pattern, line):
                    self.problems.append(f"{title}: {line!r} should not be heard")
        # The same line twice, or a line said again at the start of another
        # ("User name", then "User name text").
        repeated = {line for i, line in enumerate(heard) if line in heard[:i]}
        repeated |= {line for line in heard if any(self.names(line, other) for other in heard)}
        if repeated:
            self.problems.append(f"{title}: read twice: {sorted(repeated)} in {heard}")
        return heard

    @staticmethod
    def names(line, other):
        """Whether `other` reads `line` again as a control's name before its role."""
        roles = "|".join(ROLES.values())
        return re.fullmatch(re.escape(line.rstrip(".")) + r",? (" + roles + r")\b.*", other) is not None

    def steps(self):
        self.s.start_qv()
        self.first_run_settings()
        self.sign_in_form()
        self.wrong_password()
        self.sign_in()
        self.main_window()
        self.main_menu()
        self.demo_dialog()
        self.friends_list()
        self.table()
        self.player_list()
        self.game_with_bob()

    # --- the road ---------------------------------------------------------

    def first_run_settings(self):
        s = self.s
        self.step("the window shows the first-run settings", lambda: s.focus_window("Nuvik"),
                  [phrase("Language:", "combo"), r"english\.?"], seconds=20)
        tab = lambda: s.keys("Tab")  # noqa: E731
        self.step("Tab to the transliteration box", tab,
                  [phrase("Show Cyrillic names in Latin letters", "check", "checked")])
        self.step("Tab to the mode for blind users", tab, [phrase("Mode for blind users", "check", "checked")])
        self.step("Tab to the speech mode", tab, [phrase("Speech:", "combo"), r"Jaws or NVDA\.?"])
        # The item that changes is read, and only the item.
        self.step("Down in the speech mode", lambda: s.keys("Down"), [r"Other screenreaders\.?"],
                  forbidden=[r"^Speech:"])
        self.step("Tab to the speech test", tab, [phrase("Test", "button")])
        self.step("Tab to the sound device", tab, [phrase("Sound output device:", "combo"), r"Default\.?"])
        self.step("Tab to the sound test", tab, [phrase("Test", "button")])
        self.step("Tab to the volume", tab, [phrase("Sound volume:", "slider", r"\d+")])
        self.step("Tab to don't show again", tab, [phrase("Don't show this again", "check", "not checked")])
        self.step("Tab to Continue", tab, [phrase("Continue", "button")])

    def sign_in_form(self):
        s = self.s
        tab = lambda: s.keys("Tab")  # noqa: E731
        # The settings form hides with the focus in it: the empty friends list
        # is not heard on the way to the sign-in form.
        self.step("Continue shows the sign-in form", lambda: s.keys("Return"), [phrase("User name", "edit")],
                  forbidden=[r"^Friends"])
        self.step("Tab to the password", tab, [phrase("Password", "password")])
        self.step("Tab to Log in", tab, [phrase("Log in", "button")])
        self.step("Tab to Forgot your password", tab, [phrase("Forgot your password", "button")])
        self.step("Tab to Register", tab, [phrase("Register", "button")])
        self.step("Tab to Remember password", tab, [phrase("Remember password", "check", "(not )?checked")])
        self.step("Space on Remember password", lambda: s.keys("space"), [r"(not )?checked\.?"],
                  forbidden=[r"^Remember password"])

    def wrong_password(self):
        s = self.s
        # One key at a time, listening after each, as a user walks back: five
        # keys in 0.4 s on a busy machine left Orca reading only the first two.
        back = lambda: s.keys("shift+Tab")  # noqa: E731
        for name, role in (("Register", "button"), ("Forgot your password", "button"), ("Log in", "button"),
                           ("Password", "password")):
            self.step(f"back to {name}", back, [phrase(name, role)])
        self.step("back to the user name", back, [phrase("User name", "edit")])
        self.step("the name typed", lambda: s.type_text("alice"), [])
        self.step("Tab to the password", lambda: s.keys("Tab"), [phrase("Password", "password")])
        self.step("a wrong password typed", lambda: s.type_text("not-the-password"), [])
        # Orca reads the message with the window's caption, as the window's
        # description; qv then speaks it on its own as well.
        message = "Wrong user name or password"
        heard = self.step("Enter with a wrong password", lambda: s.keys("Return"),
                          [r"Nuvik Vuvav( \[\d+\])?,? " + ROLES["dialog"] + ",? " + message + r"\.?",
                           phrase("Close", "button")], seconds=30)
        told = sum(message in line for line in heard)
        if told <= sum(message in line for line in s.qv_said()):
            self.problems.append(f"the wrong password was told only by qv's own speech, not read by Orca: {heard}")
        self.step("Enter closes the message", lambda: s.keys("Return"), [], seconds=5)
        # A window manager gives the focus back to the main window.
        self.step("back in the main window", lambda: s.focus_window("Nuvik"), [phrase("Password", "password")])

    def sign_in(self):
        s = self.s
        self.step("the right password typed", lambda: s.type_text(s.accounts["alice"]), [])
        self.step("Enter signs in", lambda: s.keys("Return"), [r"Welcome, Alice\.?"], seconds=40,
                  forbidden=[r"^Friends"])

    def main_window(self):
        s = self.s
        tab = lambda: s.keys("Tab")  # noqa: E731
        # The download window took the focus for a moment; a window manager gives it back.
        self.step("the main window", lambda: s.focus_window("Online"), [])
        # Orca's keys: Orca (Insert) with keypad Enter reads the title, keypad
        # Enter alone where the focus is.
        self.step("the title", lambda: s.orca_key("KP_Enter"), [r"Nuvik Vuvav - Alice \(Online\)\.?"])
        self.step("where am I", lambda: s.keys("KP_Enter"), [phrase("Open the demo dialog", "button")])
        # Twice: the status bar. It only reads: nothing is pressed.
        self.step("the status bar", lambda: s.orca_key("KP_Enter", 2),
                  [r"status ?bar\.?", r"Alice\.?", r"1000 runits\.?"],
                  forbidden=[r"Speak the status bar", r"^Offline", r"Demo dialog"])
        self.step("a friend comes online", lambda: s.service("push", "alice", "online", "bob"),
                  [r"Bob On the website\.?"])
        self.step("Tab to Read the notifications", tab, [phrase("Read the notifications", "button")])
        self.step("Tab to Settings", tab, [phrase("Settings", "button")])
        self.step("Tab to Sign out", tab, [phrase("Sign out", "button")])

    def friends_list(self):
        s = self.s
        self.step("back in the main window", lambda: s.focus_window("Online"), [])
        # Each Tab waits for qv's focus to move; at the friends list, for
        # what Orca reads there.
        friends = [r"Friends\.?", r"table with 1 rows? 2 columns\.?", r"Bob\b.*"]

        def tab():
            before = len(s.focuses())
            s.keys("Tab")
            if not s.wait_until(lambda: len(s.focuses()) > before, 30):
                raise Failure("Tab in the main window moved the focus nowhere")
        for _ in range(6):
            mark = s.mark()
            heard = self.step("Tab toward the friends", tab, [])
            if s.focuses()[-1][1] == "Friends":
                s.wait_until(lambda: self.missing(friends, s.spoken()[mark:]) is None, 10)  # noqa: B023
                heard = s.spoken()[mark:]
                break
        # The friend the arrows start from is told, not only the table.
        if self.missing(friends, heard) is not None:
            self.problems.append(f"the friends list: the list and the friend Bob were not told: {heard}")
        # Orca reads the row: qv's own line for it ("Bob …, 1 of 1") would double it.
        if any(re.search(r"\b1 of 1\b", line) for line in heard):
            self.problems.append(f"the friends list: qv's own voice doubled Orca: {heard}")

    def main_menu(self):
        s = self.s
        self.step("F10 opens the main menu", lambda: s.keys("F10"), [r"Service( menu)?\.?"])
        self.step("Down in the menu", lambda: s.keys("Down"), [r"Open the demo dialog\b.*"])
        self.step("Escape closes the menu", lambda: s.keys("Escape", "Escape"), [])

    def demo_dialog(self):
        s = self.s
        self.step("Ctrl+D opens the demo dialog", lambda: s.keys("ctrl+d"), [], seconds=20)
        self.step("the demo dialog", lambda: s.focus_window("Demo dialog"),
                  [phrase("Demo dialog", "dialog", "This dialog came from the local service"),
                   phrase("A message", "edit")])
        self.step("Tab to Say it", lambda: s.keys("Tab"), [phrase("Say it", "button")])
        self.step("Tab to Close", lambda: s.keys("Tab"), [phrase("Close", "button")])
        self.step("Escape closes the dialog", lambda: s.keys("Escape"), [], seconds=5)


    def field(self, title, action, name, role, value, before=()):
        """A step that lands on a field: its name and role, then its whole
        value, in the same line or the next."""
        named = re.escape(name) + r",?\s+" + ROLES[role] + r"(,?\s+(?P<value>.+?))?\.?"
        heard = self.step(title, action, list(before) + [named])
        at = next((i for i, line in enumerate(heard) if re.fullmatch(named, line)), None)
        if at is None:
            return heard
        inline = re.fullmatch(named, heard[at]).group("value")
        said = inline if inline is not None else (heard[at + 1] if at + 1 < len(heard) else "")
        # A field reached by Tab selects its whole value, read so.
        if said.rstrip(".") not in (value, value + " selected"):
            self.problems.append(f"{title}: {name} should read its value {value!r}, read {said!r} in {heard}")
        return heard

    def table(self):
        s = self.s
        tab = lambda: s.keys("Tab")  # noqa: E731
        # The window opens in the background: its page is Orca's to read as
        # the focus enters it, once ("Preparation page tab"), not qv's before.
        self.step("Ctrl+T opens a table of Stones", lambda: s.keys("ctrl+t"), [], forbidden=[r"Preparation"])
        first, *others = STONES_SETTINGS
        self.field("the table window", lambda: s.focus_window("Stones"), *first,
                   before=[phrase("Stones — [Preparing the game]", "frame"), r"Preparation\b.*"])
        for name, role, value in others:
            self.field(f"Tab to {name}", tab, name, role, value)
        self.step("Tab to Hide the game table", tab, [phrase("Hide the game table", "check", "not checked")])
        self.step("Tab to OK", tab, [phrase("OK", "button")])
        self.step("Tab to Cancel", tab, [phrase("Cancel", "button")])
        self.step("Ctrl+Tab to the chat", lambda: s.keys("ctrl+Tab"), [r"Chat\b.*", phrase("Chat history", "tree")])
        self.step("Tab to the message", tab, [phrase("Type a message", "edit")])
        self.step("Ctrl+Shift+Tab back to the preparation", lambda: s.keys("ctrl+shift+Tab"),
                  [r"Preparation\b.*", phrase("Cancel", "button")])
        self.step("Ctrl+Tab to the chat again", lambda: s.keys("ctrl+Tab"), [r"Chat\b.*", phrase("Chat history", "tree")])
        self.step("Ctrl+Tab back to the preparation", lambda: s.keys("ctrl+Tab"), [r"Preparation\b.*"])

    def player_list(self):
        s = self.s
        self.step("Shift+Tab to OK", lambda: s.keys("shift+Tab"), [phrase("OK", "button")])
        # The player list takes the focus and tells who is ticked.
        self.step("OK confirms the settings", lambda: s.keys("space"),
                  [r"Waiting for players\.?", r"Alice, Selected\.?"], seconds=20, forbidden=[r"Not selected"])
        # The manager always plays: unticking the own entry says why it stays ticked.
        self.step("Space on the own entry", lambda: s.keys("space"),
                  [r"You control the gaming table\.?"])

    def game_with_bob(self):
        """Bob, in a second qv that Orca does not hear, joins and plays: the
        player list reads his tick, and after each move the focus stays on
        the game's control."""
        s = self.s
        tab = lambda: s.keys("Tab")  # noqa: E731
        s.start_partner("bob")
        # Ctrl+J in his main window joins the newest table as a viewer (once
        # his main interface has come, which he cannot be heard to say), and
        # Shift+Enter in its chat makes him a player-to-be.
        joined = []

        def join():
            joined.append(s.partner_joins("bob", r"^Stones"))
        heard = self.step("Bob joins the table", join, [], seconds=5)
        if not joined[0]:
            raise Failure("Ctrl+J in Bob's main window did not open the table")
        if not any(re.fullmatch(r"Bob \[en\] joined the table\b.*", line) for line in heard):
            self.step("Bob's arrival is told", lambda: None, [r"Bob \[en\] joined the table\b.*"], seconds=30)
        self.step("Bob wants to play",
                  lambda: (s.partner_control("bob", r"^Stones", "Chat history"), s.keys("shift+Return")),
                  [r"Bob is no longer viewer only\b.*"], seconds=30)
        self.step("back at the table", lambda: s.focus_window(r"^Stones"), [r"Alice, Selected\.?"])
        self.step("Down to Bob", lambda: s.keys("Down"), [r"Bob, Not selected\.?"])
        self.step("Space ticks Bob", lambda: s.keys("space"), [r"(Bob, )?Selected\.?"], forbidden=[r"Not selected"])
        self.step("Tab to Start", tab, [phrase("Start the game (2)", "button")])
        self.step("Space starts the game", lambda: s.keys("space"), [phrase("Take 1", "button")], seconds=30)
        # The move turns every button off; once the game's step is over the
        # focus goes on to the game's texts, and back to a button with the turn.
        # The pile is read there, once: the mover's line leaves it out.
        heard = self.step("Alice takes one", lambda: s.keys("space"), [r"Alice takes 1\.?", r"Stones left: 14\b.*"],
                          forbidden=[r"^Take [2-5]\b", r"status ?bar"])
        piles = [line for line in heard if "Stones left: 14" in line]
        if len(piles) != 1:
            self.problems.append(f"Alice takes one: the pile was heard {len(piles)} times: {heard}")
        self.step("where the focus is", lambda: s.keys("KP_Enter"), [r"Stones left: 14\b.*"])
        # Bob's focus waited on his first button for his turn.
        self.step("Bob takes one", lambda: (s.partner_control("bob", r"^Stones", "Take 1"), s.keys("space")),
                  [r"Bob takes 1\.?", r"\s*Stones left: 13\.?", r"Your turn\.?"], seconds=30)
        s.focus_window(r"^Stones")
        self.step("back at the game", lambda: s.keys("KP_Enter"), [phrase("Take 1", "button")])


if __name__ == "__main__":
    sys.exit(main(Walk))
