#!/usr/bin/python3
"""Ampora on sway with waybar's tray, as a sway user starts it: headless
wlroots, XWayland, a private session bus. Ampora's item registers with
waybar; after the first-run welcome a right click on the icon opens waybar's
menu of Ampora's items, and "Preferences…" there opens Preferences; a left
click shows Ampora's window, floating near the bar instead of tiled across
the workspace.

    SwayWaybarTests.py AMPORA

sway refuses to run as root: root runs the session as nobody, in its own
mount and network namespace so that XWayland's display number is private.
AMPORA_HOST_SHOTS=DIR keeps the screenshots there.
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hostsession as hs  # noqa: E402

SCREEN = (1280, 800)
BAR = 30


def swaymsg(session, *arguments):
    return session.run(["swaymsg", "-s", session.ipc] + list(arguments))


def tree(session):
    return json.loads(swaymsg(session, "-t", "get_tree", "-r"))


def shot(session, name):
    path = session.shot_path(name)
    session.run(["grim", "-o", "HEADLESS-1", path])
    return hs.Picture(path)


def windows(node):
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        if child.get("pid"):
            yield child
        yield from windows(child)


def shown_windows(session, pid):
    return [w for w in windows(tree(session)) if w.get("pid") == pid and w.get("visible")]


def run(session, app):
    session.start_session_bus()
    css = session.write("waybar.css", "* { font-family: sans-serif; font-size: 13px; }\n"
                        "window#waybar { background: #1e1e1e; color: #eeeeee; }\n")
    bar = session.write("waybar.json", json.dumps({
        "layer": "top", "position": "top", "height": BAR,
        "modules-left": [], "modules-center": [], "modules-right": ["tray"],
        "tray": {"icon-size": 22, "spacing": 6}}))
    config = session.write("sway.conf", "xwayland enable\n"
                           "output HEADLESS-1 resolution %dx%d\n" % SCREEN
                           + "output * background #3a5f7f solid_color\n"
                           + "exec waybar -c %s -s %s\n" % (bar, css))
    env = dict(session.env, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman")
    session.start("sway", ["sway", "-c", config], env=env)
    session.ipc = hs.wait_for("sway's IPC socket", lambda: next(
        (session.path("run", n) for n in os.listdir(session.path("run")) if n.startswith("sway-ipc.")), None))
    display = hs.wait_for("sway's Wayland socket", lambda: next(
        (n for n in sorted(os.listdir(session.path("run"))) if n.startswith("wayland-") and not n.endswith(".lock")),
        None))
    session.env["WAYLAND_DISPLAY"] = display
    hs.wait_for("waybar's tray (the StatusNotifierWatcher)",
                lambda: session.bus.name_has_owner(hs.WATCHER))
    x11 = hs.wait_for("XWayland's socket", lambda: next(
        (n for n in sorted(os.listdir("/tmp/.X11-unix")) if n.startswith("X")), None), timeout=hs.PATIENCE)
    session.env["DISPLAY"] = ":" + x11[1:]

    from wlr_pointer import WlrPointer
    pointer = WlrPointer(session.path("run", display), *SCREEN)
    pointer.move(SCREEN[0] // 2, SCREEN[1] // 2)
    empty = wait_for_still(session, "empty")

    ampora_env = dict(session.env, AMPORA_POWER_SUPPLY_DIR=session.fake_battery(),
                      QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", XDG_CURRENT_DESKTOP="sway")
    ampora = session.start("ampora", [app], env=ampora_env)
    item = hs.wait_for("Ampora's item registered with waybar", lambda: hs.AmporaItem.registered(session.bus))

    # The first-run welcome: the menu waits for it.
    a11y = hs.Accessibility(session)
    hs.wait_for("the welcome window", lambda: a11y.find("Get Started", "push button", ampora.pid))
    enabled = [e for e in item.menu_items() if e[1]]
    if enabled:
        raise hs.Failure("menu items enabled during the welcome: %r" % enabled)
    a11y.press("Get Started", "push button", ampora.pid)
    hs.wait_for("the menu enabled after the welcome",
                lambda: all(e[1] for e in item.menu_items() if e[0] in ("Show Ampora", "Preferences…")))

    # The icon on the bar: what changed there since Ampora started.
    icon = hs.wait_for("Ampora's icon on the bar", lambda: wait_for_still(session, "bar").changed_since(
        empty, (0, 0, SCREEN[0], BAR)))
    print("icon at %r" % (icon,))
    cx, cy = icon[0] + icon[2] // 2, icon[1] + icon[3] // 2

    # Right click: waybar's menu of Ampora's items; Preferences… opens Preferences.
    pointer.click(cx, cy, "right")
    menu_item = hs.wait_for("waybar's menu with Ampora's items",
                            lambda: a11y.find("Preferences…", "menu item"))
    if "enabled" not in menu_item[0]["states"] and "sensitive" not in menu_item[0]["states"]:
        raise hs.Failure("waybar shows Preferences… disabled: %r" % menu_item[0])
    wait_for_still(session, "menu")
    # On Wayland a menu knows no place on the screen: it is chosen as
    # assistive technology chooses it.
    a11y.press("Preferences…", "menu item")
    try:
        hs.wait_for("the Preferences window", lambda: [
            w for w in shown_windows(session, ampora.pid) if w.get("name") == "Ampora Preferences"] or None)
    except hs.Failure as fault:
        raise hs.Failure("%s; windows: %r" % (fault, [(w.get("name"), w.get("pid"), w.get("visible"))
                                                      for w in windows(tree(session))]))
    # Closed, with the window the welcome handed over, as a sway user closes them.
    for w in shown_windows(session, ampora.pid):
        swaymsg(session, "[con_id=%d] kill" % w["id"])
    hs.wait_for("Ampora's windows closed", lambda: not shown_windows(session, ampora.pid))

    # Left click: Ampora's window, floating near the bar, not tiled.
    pointer.click(cx, cy, "left")
    window = hs.wait_for("Ampora's window", lambda: next(iter(shown_windows(session, ampora.pid)), None))
    rect = window["rect"]
    print("window %r type %s rect %r" % (window.get("name"), window.get("type"), rect))
    if window.get("type") != "floating_con":
        raise hs.Failure("Ampora's window is tiled: %r" % rect)
    # sway centres a floating X11 window on every request to move it, so
    # only its distance from the bar is Ampora's to choose.
    if not BAR <= rect["y"] <= BAR + 40:
        raise hs.Failure("Ampora's window is far from the bar: %r" % rect)
    wait_for_still(session, "window")
    if ampora.poll() is not None:
        raise hs.Failure("Ampora ended")


def wait_for_still(session, name):
    """A screenshot once two in a row agree."""
    last = [shot(session, name)]

    def still():
        now = shot(session, name)
        same = now.pixels == last[0].pixels
        last[0] = now
        return now if same else None

    return hs.wait_for("the screen to hold still", still, step=0.3)


if __name__ == "__main__":
    hs.main(lambda: hs.run_host("sway", __file__, sys.argv[1], run,
                                ["sway", "swaymsg", "waybar", "grim", "Xwayland", "convert", "dbus-daemon"]))
