"""What the AT-SPI checks share: starting a check program, finding it on the
accessibility bus, walking its tree, and pressing keys in a board or a card
table while the focus events are collected.

A check program prints READY when its window is up; a board program then reads
one key name a line and prints DONE once the key was handled. The checks run
inside a session bus with the accessibility bus up (atspi_check.sh), which also
puts this folder on the module path."""
import contextlib
import subprocess
import time

import pyatspi
from gi.repository import GLib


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


@contextlib.contextmanager
def started(program, app_name, what):
    """Runs the check program until the block ends; yields the process and its
    accessible application. `what` names the program in failure messages."""
    proc = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        if proc.stdout.readline().strip() != "READY":
            raise SystemExit("the %s program did not start" % what)
        app = find_app(app_name)
        if app is None:
            raise SystemExit("the %s program is not on the accessibility bus" % what)
        yield proc, app
    finally:
        proc.stdin.close()
        proc.wait(timeout=10)


def board_children(app):
    """The names of where the board's focus is: the focused region (a list),
    then its focused item (a list item) when it has one."""
    for node in descendants(app):
        if node.getRoleName() != "list" or node.parent is None or node.parent.getRoleName() != "canvas":
            continue
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            return [node.name]
        for i in range(node.childCount):
            item = node.getChildAtIndex(i)
            if item is not None and item.getState().contains(pyatspi.STATE_FOCUSED):
                return [node.name, item.name]
    return None


def press(proc, key, focused):
    """Presses a key in the program and collects the roles that took the focus:
    waits for the first focus event (the bus may be slow under load), then a
    moment more for any that follow."""
    loop = GLib.MainLoop()
    start = time.time()
    last = [start]

    def on_focus(event):
        if event.detail1 == 1 and event.source is not None:
            focused.append(event.source.getRoleName())
            last[0] = time.time()

    def check():
        now = time.time()
        if (focused and now - last[0] > 0.5) or now - start > 10:
            loop.quit()
            return False
        return True

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    # The program learns of the new listener over the bus before the key.
    GLib.timeout_add(300, loop.quit)
    loop.run()
    proc.stdin.write(key + "\n")
    proc.stdin.flush()
    if not proc.stdout.readline().startswith("DONE"):
        raise SystemExit("the board program stopped")
    GLib.timeout_add(100, check)
    loop.run()
    pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")


def check_board_steps(program, app_name, what, steps):
    """Presses each step's key in a board program: afterwards the board's
    children must read the step's names, and the one focus event of the move
    must have gone to the item, not to every object it passed."""
    with started(program, app_name, what) as (proc, app):
        for key, expected in steps:
            focused = []
            press(proc, key, focused)
            seen = board_children(app)
            if seen != expected:
                raise SystemExit("after %s the %s's children read %r, expected %r" % (key, what, seen, expected))
            if focused != ["list item"] and not (len(expected) == 1 and focused == ["list"]):
                raise SystemExit("after %s the focus events went to %r" % (key, focused))
            print("%s: %r, focus events to %r" % (key, seen, focused))
