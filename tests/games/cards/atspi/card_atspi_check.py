"""The card table as a screen reader sees it over AT-SPI: after each key, the
table's children are the focused group and card named with the text the
table announced, and the focus event went to the card. The card table is a
board, so the board's checker lends its bus helpers. Runs inside a session bus
with the accessibility bus up; the card table program is the first argument."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "games_board", "atspi"))
from board_atspi_check import board_children, find_app, press  # noqa: E402

APP = sys.argv[1]


def main():
    proc = subprocess.Popen([APP], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        if proc.stdout.readline().strip() != "READY":
            raise SystemExit("the card table program did not start")
        app = find_app("qv-cards-check")
        if app is None:
            raise SystemExit("the card table program is not on the accessibility bus")
        steps = [
            ("down", ["Deck", "Ace Clubs 1 out of 2"]),
            ("right", ["Deck", "Queen Diamonds"]),
            ("down", ["On the table", "King Spades 1 out of 1"]),
            ("up", ["Deck", "Ace Clubs 1 out of 2"]),
        ]
        for key, expected in steps:
            focused = []
            press(proc, key, focused)
            seen = board_children(app)
            if seen != expected:
                raise SystemExit("after %s the table's children read %r, expected %r" % (key, seen, expected))
            if focused != ["list item"]:
                raise SystemExit("after %s the focus events went to %r" % (key, focused))
            print("%s: %r, focus events to %r" % (key, seen, focused))
    finally:
        proc.stdin.close()
        proc.wait(timeout=10)


if __name__ == "__main__":
    main()
