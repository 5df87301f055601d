"""A form of script controls as a screen reader sees it over AT-SPI: each
field has a name of its own (its label, its caption key's text or its hint),
and what it shows stays its value; a dialog that scrolls its form adds no stop
and nothing named on the way to a field. Runs inside a session bus with the
accessibility bus up; the form program is the first argument."""
import sys
import time

import pyatspi

from qv_atspi import descendants, started

APP = sys.argv[1]


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return None


def labelled_by(node):
    """The names of the labels a screen reader names the node after."""
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def fields(app):
    """(role, name, shown text) of every edit and combo box, in tree order. A
    combo box shows its item as its text (a reader reads it as the value) and
    keeps the label that focuses it as its name and its relation."""
    found = []
    for n in descendants(app):
        role = n.getRoleName()
        if role in ("text", "password text"):
            found.append((role, n.name, text_of(n)))
        elif role == "combo box":
            if labelled_by(n) != [n.name]:
                raise SystemExit(f"the combo box is named {n.name!r} but labelled by {labelled_by(n)}")
            found.append((role, n.name, text_of(n)))
    return found


def window_named(app, title):
    deadline = time.time() + 10
    while time.time() < deadline:
        for i in range(app.childCount):
            window = app.getChildAtIndex(i)
            if window is not None and window.name == title:
                return window
        time.sleep(0.2)
    raise SystemExit(f"the window {title!r} is not on the bus")


def check_tall_dialog(app):
    """A dialog scrolls its form without a node a reader would stop at: only
    the fields take the focus, and between the window and a field there is
    nothing with a name or a scroll pane's role."""
    dialog = window_named(app, "Tall dialog")
    nodes = list(descendants(dialog, 0))
    focusable = [(n.getRoleName(), n.name) for n in nodes if n.getState().contains(pyatspi.STATE_FOCUSABLE)]
    expected = [("text", f"Field {i}") for i in range(1, 21)]
    if sorted(focusable) != sorted(expected):
        raise SystemExit(f"focusable in the dialog: {focusable}, expected only its 20 fields")
    field = next(n for n in nodes if n.name == "Field 15")
    between = []
    node = field.parent
    while node is not None and node != dialog:
        between.append((node.getRoleName(), node.name))
        node = node.parent
    if node is None:
        raise SystemExit("the field's parents do not lead to the dialog")
    if any(name or role == "scroll pane" for role, name in between):
        raise SystemExit(f"a reader would stop between the dialog and its field: {between}")
    print("between the dialog and a field:", between)


def main():
    with started(APP, "qv-form-check", "form") as (_, app):
        form = window_named(app, "Form check")
        found = []
        deadline = time.time() + 10
        while time.time() < deadline:
            found = fields(form)
            if len(found) >= 4:
                break
            time.sleep(0.2)
        names = [(role, name) for role, name, _ in found]
        expected = [("text", "Nickname"), ("text", "User name"), ("password text", "Password"),
                    ("combo box", "Speech mode")]
        if names != expected:
            raise SystemExit(f"fields {found}, expected names {expected}")
        if found[0][2] != "bob":
            raise SystemExit(f"the labelled edit's value is {found[0][2]!r}, not 'bob'")
        if found[3][2] != "Speech":
            raise SystemExit(f"the combo box shows {found[3][2]!r}, not its item 'Speech'")
        print("fields named:", names)
        check_tall_dialog(app)


main()
