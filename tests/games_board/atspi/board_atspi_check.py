"""The board as a screen reader sees it over AT-SPI: after each key, the
board's children are the focused region and item named with the text the
board announced, and the focus event went to the item. The board program is
the first argument."""
import sys

from qv_atspi import check_board_steps

check_board_steps(sys.argv[1], "qv-board-check", "board", [
    ("down", ["Top", "B 2 out of 2"]),
    ("down", ["Hand", "Queen 3 out of 4"]),
    ("right", ["Hand", "King"]),
    ("left", ["Hand", "Queen"]),
])
