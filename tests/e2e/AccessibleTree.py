#!/usr/bin/python3
"""Reads and works the accessible tree of a test session, as assistive
technology does: finds shown objects by their accessible name (or
description) and role, presses them, gives them the focus, and prints the
tree for a failing test's message.

    AccessibleTree.py find  --name NAME [--role ROLE] [--pid PID]
    AccessibleTree.py press --name NAME [--role ROLE] [--pid PID]
    AccessibleTree.py focus --name NAME [--role ROLE] [--pid PID]
    AccessibleTree.py dump  [--pid PID]
    AccessibleTree.py watch

`watch` follows the menus that show: toolkits leave popup menus out of
the tree below the application and announce them only by events, so it
runs for the whole session (programs started after it send it their
events). It prints READY, then answers each line "menu" on its standard
input with one JSON line: the items of the menu shown last, {"items": [...]}.

`find` prints one JSON object per shown match (name, description, role,
states, x, y, width, height on the screen, and the value of sliders);
`press` does the first match's first action, `focus` gives it the keyboard
focus. Exit status 0 on success, 1 when nothing shown matches, 2 when the
accessibility bus cannot be reached. DBUS_SESSION_BUS_ADDRESS and DISPLAY
name the session.
"""

import argparse
import json
import sys

try:
    import pyatspi
except ImportError:
    print("python3-pyatspi is missing", file=sys.stderr)
    sys.exit(2)

# Deeper than any window of the programs under test; a guard against cycles.
MAX_DEPTH = 40


def states_of(node):
    try:
        state_set = node.getState()
        return [pyatspi.stateToString(s) for s in state_set.getStates()]
    except Exception:
        return []


def is_showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def role_of(node):
    try:
        return node.getRoleName()
    except Exception:
        return ""


def text_of(node, attribute):
    try:
        return getattr(node, attribute) or ""
    except Exception:
        return ""


def describe(node):
    entry = {
        "name": text_of(node, "name"),
        "description": text_of(node, "description"),
        "role": role_of(node),
        "states": states_of(node),
    }
    try:
        x, y, width, height = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        entry.update({"x": x, "y": y, "width": width, "height": height})
    except Exception:
        pass
    try:
        entry["value"] = node.queryValue().currentValue
    except Exception:
        pass
    return entry


def applications(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        try:
            app = desktop.getChildAtIndex(index)
            if app is None:
                continue
            if pid and app.get_process_id() != pid:
                continue
            yield app
        except Exception:
            continue


def shown_nodes(node, depth=0):
    """The shown objects under `node`: a hidden one hides its children too."""
    if depth > MAX_DEPTH:
        return
    try:
        count = node.childCount
    except Exception:
        return
    for index in range(count):
        try:
            child = node.getChildAtIndex(index)
        except Exception:
            continue
        if child is None or not is_showing(child):
            continue
        yield child
        yield from shown_nodes(child, depth + 1)


def matches(node, name, role):
    if role and role_of(node) != role:
        return False
    return name in (text_of(node, "name"), text_of(node, "description"))


def find(arguments):
    found = []
    for app in applications(arguments.pid):
        for node in shown_nodes(app):
            if matches(node, arguments.name, arguments.role):
                found.append(node)
    return found


def dump(arguments):
    for app in applications(arguments.pid):
        print("%s (pid %d)" % (text_of(app, "name"), app.get_process_id()))

        def walk(node, depth):
            for child in shown_nodes_one_level(node):
                entry = describe(child)
                geometry = ""
                if "width" in entry:
                    geometry = " %d,%d %dx%d" % (entry["x"], entry["y"], entry["width"], entry["height"])
                print("%s[%s] %r %r%s" % ("  " * depth, entry["role"], entry["name"], entry["description"], geometry))
                if depth < MAX_DEPTH:
                    walk(child, depth + 1)

        walk(app, 1)


def shown_nodes_one_level(node):
    try:
        count = node.childCount
    except Exception:
        return []
    children = []
    for index in range(count):
        try:
            child = node.getChildAtIndex(index)
        except Exception:
            continue
        if child is not None and is_showing(child):
            children.append(child)
    return children


MENU_ROLES = ("menu", "popup menu")


def watch():
    from gi.repository import GLib

    menus = []

    def remember(menu):
        if menu in menus:
            menus.remove(menu)
        menus.append(menu)

    def on_event(event):
        try:
            source = event.source
            role = role_of(source)
            if role in MENU_ROLES:
                remember(source)
            elif role == "menu item" and source.parent is not None and role_of(source.parent) in MENU_ROLES:
                remember(source.parent)
        except Exception:
            pass

    def shown_menu_items():
        for menu in reversed(menus):
            if not is_showing(menu):
                continue
            items = [describe(child) for child in shown_nodes_one_level(menu) if role_of(child) == "menu item"]
            if items:
                return items
        return []

    def on_input(source, condition):
        line = sys.stdin.readline()
        if not line:
            pyatspi.Registry.stop()
            return False
        if line.strip() == "menu":
            print(json.dumps({"items": shown_menu_items()}), flush=True)
        return True

    pyatspi.Registry.registerEventListener(
        on_event, "object:state-changed:showing", "object:children-changed", "window:create", "focus:")
    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_input)
    print("READY", flush=True)
    pyatspi.Registry.start()
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("command", choices=["find", "press", "focus", "dump", "watch"])
    parser.add_argument("--name", default="")
    parser.add_argument("--role", default="")
    parser.add_argument("--pid", type=int, default=0)
    arguments = parser.parse_args()

    try:
        pyatspi.Registry.getDesktop(0).childCount
    except Exception as error:
        print("no accessibility bus: %s" % error, file=sys.stderr)
        return 2

    if arguments.command == "dump":
        dump(arguments)
        return 0
    if arguments.command == "watch":
        return watch()

    found = find(arguments)
    if not found:
        return 1
    if arguments.command == "find":
        for node in found:
            print(json.dumps(describe(node)))
        return 0
    node = found[0]
    try:
        if arguments.command == "press":
            action = node.queryAction()
            if action.nActions < 1 or not action.doAction(0):
                print("%r has no action that worked" % arguments.name, file=sys.stderr)
                return 1
        else:
            if not node.queryComponent().grabFocus():
                print("%r did not take the focus" % arguments.name, file=sys.stderr)
                return 1
    except Exception as error:
        print("%s on %r failed: %s" % (arguments.command, arguments.name, error), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
