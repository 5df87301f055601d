"""A form of script controls as a screen reader sees it over AT-SPI: each
field has a name of its own (its label, its caption key's text or its hint),
and what it shows stays its value. Runs inside a session bus with the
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


def main():
    with started(APP, "qv-form-check", "form") as (_, app):
        found = []
        deadline = time.time() + 10
        while time.time() < deadline:
            found = fields(app)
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


main()
