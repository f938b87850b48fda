"""Prints the accessibility tree of the application named APP as a screen reader reads it
over AT-SPI, a line a node: role, "name", the states focusable and focused, its actions, and
the text it shows after "=".
With EXPECTED, waits up to 20 seconds for a tree holding that line and fails without one.
Usage: atspi_tree.py APP [EXPECTED]"""
import sys
import time

import pyatspi


# The roles by AT-SPI's number, named as here whatever the library calls them (libatspi
# 2.56 names a push button "button").
ROLES = {pyatspi.ROLE_FRAME: "frame", pyatspi.ROLE_PUSH_BUTTON: "push button", pyatspi.ROLE_PANEL: "panel",
         pyatspi.ROLE_SPIN_BUTTON: "spin button"}


def lines(node, depth=0):
    states = node.getState()
    flags = [name for state, name in ((pyatspi.STATE_FOCUSABLE, "focusable"), (pyatspi.STATE_FOCUSED, "focused"))
             if states.contains(state)]
    try:
        action = node.queryAction()
        actions = [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        actions = []
    try:
        text = node.queryText()
        shown = [f'= "{text.getText(0, text.characterCount)}"']
    except NotImplementedError:
        shown = []
    yield "  " * depth + " ".join([f'{ROLES.get(node.getRole(), node.getRoleName())} "{node.name}"'] + flags + actions + shown)
    for child in node:
        yield from lines(child, depth + 1)


def tree(app_name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == app_name:
            return list(lines(app))
    return []


app_name, expected = sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else None
deadline = time.monotonic() + 20
dump = tree(app_name)
while (not dump or (expected and not any(line.strip() == expected for line in dump))) and time.monotonic() < deadline:
    time.sleep(0.1)
    dump = tree(app_name)
print("\n".join(dump))
sys.exit(0 if dump and (not expected or any(line.strip() == expected for line in dump)) else 1)
