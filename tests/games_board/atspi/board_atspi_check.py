"""The board as a screen reader sees it over AT-SPI: after each key, the
board's children are the focused region and item named with the text the
board announced, and the focus event went to the item. Runs inside a session
bus with the accessibility bus up; the board program is the first argument."""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

APP = sys.argv[1]


def find_app(name, timeout=15.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            child = desktop.getChildAtIndex(i)
            if child is not None and child.name == name:
                return child
        time.sleep(0.2)
    return None


def descendants(node, depth=0):
    if node is None or depth > 12:
        return
    yield node
    for i in range(node.childCount):
        yield from descendants(node.getChildAtIndex(i), depth + 1)


def board_children(app):
    """The names of the board's children: the region's, then the item's."""
    for node in descendants(app):
        roles = [node.getChildAtIndex(i).getRoleName() for i in range(node.childCount)]
        if roles and roles[0] == "panel" and roles[1:] in ([], ["list item"]):
            return [node.getChildAtIndex(i).name for i in range(node.childCount)]
    return None


def press(proc, key, focused):
    """Presses a key in the program and collects the roles that took the focus."""
    loop = GLib.MainLoop()

    def on_focus(event):
        if event.detail1 == 1 and event.source is not None:
            focused.append(event.source.getRoleName())

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    proc.stdin.write(key + "\n")
    proc.stdin.flush()
    if not proc.stdout.readline().startswith("DONE"):
        raise SystemExit("the board program stopped")
    GLib.timeout_add(700, loop.quit)
    loop.run()
    pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")


def main():
    proc = subprocess.Popen([APP], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        if proc.stdout.readline().strip() != "READY":
            raise SystemExit("the board program did not start")
        app = find_app("qv-board-check")
        if app is None:
            raise SystemExit("the board program is not on the accessibility bus")
        steps = [
            ("down", ["Top", "B 2 out of 2"]),
            ("down", ["Hand", "Queen 3 out of 4"]),
            ("right", ["Hand", "King"]),
            ("left", ["Hand", "Queen"]),
        ]
        for key, expected in steps:
            focused = []
            press(proc, key, focused)
            seen = board_children(app)
            if seen != expected:
                raise SystemExit("after %s the board's children read %r, expected %r" % (key, seen, expected))
            # One focus event a move, on the item, not on every object it passed.
            if focused != ["list item"]:
                raise SystemExit("after %s the focus events went to %r" % (key, focused))
            print("%s: %r, focus events to %r" % (key, seen, focused))
    finally:
        proc.stdin.close()
        proc.wait(timeout=10)


if __name__ == "__main__":
    main()
