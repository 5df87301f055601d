"""What Orca says while a blind user types a password into qv's sign-in form,
with Orca's own key echo on as it comes: every key typed, deleted or moved
over, every selection, and the whole field removed. Orca reads the field as
a password and may say its mask ("star"), but no step may say a letter of the
password, nor qv's own speech. The user name typed before it is echoed, so
that a silent echo proves nothing. The field is read each time the form comes
back with the focus in it: after Sign out, and after Cancel of a sign-in, where
Orca's reading of the field and qv's "Signing in was cancelled." are both said
to their end.

Arguments: the qv program and the local service's folder. Exit 0 when no
letter of the password was heard, 1 with a transcript when one was, 77 when
Orca cannot run here. QV_ORCA_KEEP=1 keeps the scratch folder.
"""

import re
import sys

from orca_session import Check, Failure, main

# Orca's defaults for echo: each key said as it is pressed; no echo by
# character or word.
KEY_ECHO = {"enableKeyEcho": True, "enableEchoByCharacter": False, "enableEchoByWord": False}

# Letters no other word of the form is made of alone.
PASSWORD = "qjxz"
# A line that says a letter of the password alone, by its name in the
# military alphabet, or the password or a piece of it.
LETTER = re.compile(r"(^|[\s,.'\"])(" + "|".join(PASSWORD) + r"|quebec|juliett?|x-ray|xray|zulu)([\s,.'\"]|$)",
                    re.IGNORECASE)
PIECES = [PASSWORD[i:i + 2] for i in range(len(PASSWORD) - 1)]
# The password field read as it takes the focus; one that holds the remembered
# password says how many stars it shows.
READ_PASSWORD = r"Password,? password (text|entry)\.?( +\d+ star characters?\.?)?"


class Typing(Check):
    heading = "--- what anyone in the room would hear of the password ---"

    def step(self, title, action, seconds=4):
        """Runs the action and listens: no line may say the password."""
        heard = super().step(title, action, listen=seconds)
        for line in heard:
            if LETTER.search(line) or any(piece in line.lower() for piece in PIECES):
                self.problems.append(f"{title}: the password was heard: {line!r}")
        return heard

    def keys_one_by_one(self, title, keys):
        for key in keys:
            self.step(f"{title}: {key}", lambda key=key: self.s.keys(key))

    def steps(self):
        s = self.s
        s.first_run_done()
        s.start_qv()
        mark = s.mark()
        s.focus_window("Nuvik")
        if not s.wait_for_speech(r"User name", mark, 40):
            raise Failure("the sign-in form was not read: " + repr(s.spoken()[mark:]))
        s.heard_since(mark, seconds=5, quiet=0.8)
        # The user name is echoed letter by letter: the echo works here.
        heard = [line for key in "bob" for line in self.step(f"user name: {key}", lambda key=key: s.keys(key))]
        if not any(re.fullmatch(r"b\.?", line.strip(), re.IGNORECASE) for line in heard):
            self.problems.append(f"Orca's key echo said nothing of the user name typed: {heard}; "
                                 "the check below would prove nothing")
        heard = self.step("Tab to the password", lambda: s.keys("Tab"))
        if not any(re.search(r"Password,? password (text|entry)", line) for line in heard):
            raise Failure(f"Tab did not reach the password field as a password: {heard}")
        self.keys_one_by_one("typed", list(PASSWORD))
        self.keys_one_by_one("moved over", ["Left", "Left", "Right", "Home", "End"])
        self.keys_one_by_one("selected", ["shift+Left", "shift+Home", "shift+End"])
        self.step("all selected", lambda: s.keys("ctrl+a"))
        self.step("the selection deleted", lambda: s.keys("BackSpace"))
        self.keys_one_by_one("typed again", list(PASSWORD))
        self.keys_one_by_one("deleted", ["BackSpace", "Home", "Delete"])
        self.step("all selected again", lambda: s.keys("ctrl+a"))
        self.step("the field emptied", lambda: s.keys("Delete"))
        self.step("typed in one go", lambda: s.type_text(PASSWORD))
        self.step("Shift+Tab back to the user name", lambda: s.keys("shift+Tab"))
        self.step("Tab to the password again", lambda: s.keys("Tab"))
        self.step("read the line (Insert+Up)", lambda: s.orca_key("Up"))
        said = [line for line in s.qv_said() if LETTER.search(line) or PASSWORD in line]
        if said:
            self.problems.append(f"qv's own speech said the password: {said}")
        self.back_to_the_password()

    def reads_the_password(self, title, action, seconds=40):
        """Runs the action, after which the form is back with the focus on the
        password field: Orca must read the field."""
        s = self.s
        mark = s.mark()
        heard = self.step(title, lambda: (action(), s.wait_for_speech(READ_PASSWORD, mark, seconds)))
        if not any(re.fullmatch(READ_PASSWORD, line) for line in heard):
            self.problems.append(f"{title}: the password field that took the focus was not read: {heard}")

    def back_to_the_password(self):
        """Signed in and out again, and a sign-in cancelled while the service
        cannot be reached: each time the sign-in form comes back with the focus
        on the password field."""
        s = self.s
        password = s.accounts["bob"]
        self.step("the whole password selected", lambda: s.keys("ctrl+a"))
        mark = s.mark()
        self.step("the right password typed and Enter", lambda: (s.type_text(password), s.keys("Return"),
                                                                 s.wait_for_speech(r"Welcome, Bob", mark, 40)))
        if not s.wait_for_speech(r"Welcome, Bob", mark, 5):
            raise Failure("bob did not sign in: " + repr(s.spoken()[mark:]))
        s.focus_window("Online")
        for _ in range(10):
            heard = self.step("Tab toward Sign out", lambda: s.keys("Tab"), seconds=2)
            if any(re.fullmatch(r"Sign out,? (push )?button\.?", line) for line in heard):
                break
        self.reads_the_password("Sign out", lambda: s.keys("space"))
        s.service("stop")
        mark = s.mark()
        # The form holds the remembered password: Enter signs in with it.
        self.step("a sign-in while the service is gone", lambda: (s.keys("Return"),
                                                                  s.wait_for_speech(r"Connection error", mark, 40)))
        self.step("Enter closes the message", lambda: s.keys("Return"))
        self.step("back in the main window", lambda: s.focus_window("Nuvik"))
        # Said as slowly as aloud: qv's line does not cut Orca reading the field.
        self.step_aloud("Escape cancels the sign-in", lambda: s.keys("Escape"),
                        [READ_PASSWORD, r"Signing in was cancelled\.?"], seconds=40)


if __name__ == "__main__":
    sys.exit(main(Typing, orca_settings=KEY_ECHO))
