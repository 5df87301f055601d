"""The card table as a screen reader sees it over AT-SPI: after each key, the
table's children are the focused group and card named with the text the
table announced (a group with its number of cards), and the focus event
went to the card. The card table is a
board and is checked as one. The card table program is the first argument."""
import sys

from qv_atspi import check_board_steps

check_board_steps(sys.argv[1], "qv-cards-check", "card table", [
    ("down", ["Deck, 2 cards", "Ace Clubs 1 out of 2"]),
    ("right", ["Deck, 2 cards", "Queen Diamonds"]),
    ("down", ["On the table, 1 card", "King Spades 1 out of 1"]),
    ("up", ["Deck, 2 cards", "Ace Clubs 1 out of 2"]),
])
