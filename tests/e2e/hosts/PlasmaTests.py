#!/usr/bin/python3
"""Ampora on KDE Plasma 5.27 as its X11 session starts it: kwin_x11, kded5
(which keeps the StatusNotifierWatcher) and plasmashell with its panel at
the bottom, on Xvfb. The item registers with the system tray; after the
first-run welcome its menu in the tray works ("Preferences…" opens
Preferences); a click on the icon shows Ampora's window docked above it,
the first time as every time after; the icon and Ampora's own windows
follow a live switch to Breeze Dark.

    PlasmaTests.py AMPORA
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hostsession as hs  # noqa: E402

SCREEN = (1280, 800)
PANEL = 60  # Plasma's default panel is thinner; the strip searched is this high


def shot(session, name):
    path = session.shot_path(name)
    session.run(["import", "-window", "root", path])
    return hs.Picture(path)


def still(session, name, area=None):
    """A screenshot once `area` (x, y, w, h; the panel when not given) held
    still between two of them."""
    x, y, w, h = area or (0, SCREEN[1] - PANEL, SCREEN[0], PANEL)
    last = [shot(session, name)]

    def rows(picture):
        return [picture.pixels[(r * picture.width + x) * 3:(r * picture.width + x + w) * 3] for r in range(y, y + h)]

    def same():
        now = shot(session, name)
        equal = rows(now) == rows(last[0])
        last[0] = now
        return now if equal else None

    return hs.wait_for("the screen to hold still", same, step=0.3)


def panel_drawn(session):
    """The panel along the bottom edge, drawn."""
    picture = still(session, "empty")
    colours = {picture.at(x, y) for x in range(0, SCREEN[0], 7) for y in range(SCREEN[1] - 30, SCREEN[1], 5)}
    return picture if len(colours) > 8 else None


def window_lightness(session, window, name):
    """The mean lightness (0..1) of a window's inside, a little in from its
    edges, on a screenshot."""
    picture = shot(session, name)
    inset = 12
    x0, y0 = max(window["x"] + inset, 0), max(window["y"] + inset, 0)
    x1 = min(window["x"] + window["width"] - inset, picture.width)
    y1 = min(window["y"] + window["height"] - inset, picture.height)
    values = [(max(p) + min(p)) / 510.0 for p in (picture.at(x, y) for x in range(x0, x1, 5) for y in range(y0, y1, 5))]
    return sum(values) / len(values) if values else None


def click(session, x, y, button=1):
    session.run(["xdotool", "mousemove", str(x), str(y), "click", str(button)])


def run(session, app):
    # Xvfb takes the first display number free (lock files in /tmp are
    # shared with the machine) and says which.
    reader, writer = os.pipe()
    session.start("Xvfb", ["Xvfb", "-displayfd", str(writer), "-screen", "0", "%dx%dx24" % SCREEN,
                           "-nolisten", "tcp"], pass_fds=(writer,))
    os.close(writer)
    with os.fdopen(reader) as answer:
        number = answer.readline().strip()
    if not number:
        raise hs.Failure("Xvfb did not start")
    session.env["DISPLAY"] = ":" + number
    session.start_session_bus()
    session.env.update({
        "XDG_CURRENT_DESKTOP": "KDE", "KDE_FULL_SESSION": "true", "KDE_SESSION_VERSION": "5",
        "XDG_SESSION_TYPE": "x11", "QT_QUICK_BACKEND": "software", "KWIN_COMPOSE": "N",
        "XDG_CONFIG_DIRS": "/etc/xdg", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
    })
    session.write("config/kdeglobals", "[KDE]\nLookAndFeelPackage=org.kde.breeze.desktop\n")
    session.run(["dbus-update-activation-environment", "--all"])
    session.start("kwin", ["kwin_x11", "--replace"])
    session.start("kded", ["kded5"])
    hs.wait_for("kded's StatusNotifierWatcher", lambda: session.bus.name_has_owner(hs.WATCHER))
    session.start("plasmashell", ["plasmashell", "--no-respawn"])
    hs.wait_for("plasmashell", lambda: session.bus.name_has_owner("org.kde.plasmashell"))
    hs.wait_for("the system tray as a StatusNotifierHost", lambda: session.bus.get_object(
        hs.WATCHER, "/StatusNotifierWatcher").Get(hs.WATCHER, "IsStatusNotifierHostRegistered",
                                                 dbus_interface="org.freedesktop.DBus.Properties"))
    empty = hs.wait_for("the panel", lambda: panel_drawn(session))

    env = dict(session.env, AMPORA_POWER_SUPPLY_DIR=session.fake_battery())
    ampora = session.start("ampora", [app], env=env)
    item = hs.wait_for("Ampora's item registered with the tray", lambda: hs.AmporaItem.registered(session.bus))
    a11y = hs.Accessibility(session)
    hs.wait_for("the welcome window", lambda: a11y.find("Get Started", "push button", ampora.pid))
    a11y.press("Get Started", "push button", ampora.pid)
    hs.wait_for("the menu enabled after the welcome",
                lambda: all(e[1] for e in item.menu_items() if e[0] in ("Show Ampora", "Preferences…")))
    # The tray's button for the item, as assistive technology finds it.
    button = hs.wait_for("Ampora's icon in the tray", lambda: next(
        (o for o in a11y.find("Ampora", "push button") if o["y"] >= SCREEN[1] - PANEL), None))
    icon = (button["x"], button["y"], button["width"], button["height"])
    print("icon at %r" % (icon,))
    cx, cy = icon[0] + icon[2] // 2, icon[1] + icon[3] // 2

    def docked_above_the_icon(window):
        bottom = window["y"] + window["height"]
        return icon[1] - 40 <= bottom <= icon[1] + 4 and window["x"] <= cx <= window["x"] + window["width"]

    # The window that the welcome hands over docks above the icon already,
    # and so does every one shown by a click.
    window = hs.wait_for("Ampora's window after the welcome", lambda: a11y.window("Ampora", ampora.pid))
    print("window after the welcome %r" % (window,))
    if not docked_above_the_icon(window):
        still(session, "welcome-window")
        raise hs.Failure("the window after the welcome is not docked above the icon %r: %r" % (icon, window))
    hs.wait_for("the window with the focus", lambda: a11y.active_window("Ampora", ampora.pid))
    click(session, cx, cy)
    hs.wait_for("the window put away", lambda: not a11y.window("Ampora", ampora.pid))
    click(session, cx, cy)
    window = hs.wait_for("Ampora's window", lambda: a11y.window("Ampora", ampora.pid))
    print("window %r" % (window,))
    if not docked_above_the_icon(window):
        raise hs.Failure("Ampora's window is not docked above the icon %r: %r" % (icon, window))
    still(session, "window")
    hs.wait_for("the window with the focus", lambda: a11y.active_window("Ampora", ampora.pid))
    click(session, cx, cy)
    hs.wait_for("the window put away", lambda: not a11y.window("Ampora", ampora.pid))

    # A right click opens the tray's menu of Ampora's items; the keyboard
    # walks to Preferences… over the items the tray shows enabled.
    entries = [e for e in item.menu_items() if e[2]]
    steps = [e[0] for e in entries if e[1]].index("Preferences…") + 1
    before = still(session, "before-menu", (0, 0, SCREEN[0], SCREEN[1] - PANEL))
    click(session, cx, cy, 3)
    hs.wait_for("the tray's menu", lambda: still(session, "menu", (0, 0, SCREEN[0], SCREEN[1] - PANEL)).changed_since(
        before, (icon[0] - 300, 0, 600, SCREEN[1] - PANEL)))
    session.run(["xdotool", "key", "--delay", "50"] + ["Down"] * steps + ["Return"])
    preferences = hs.wait_for("Preferences, chosen in the tray's menu",
                              lambda: a11y.window("Ampora Preferences", ampora.pid))
    print("Preferences %r" % (preferences,))
    hs.wait_for("Preferences drawn light in the light scheme",
                lambda: (window_lightness(session, preferences, "preferences-light") or 0) > 0.6, step=0.3)

    # Breeze Dark, chosen while everything runs: the icon turns light, and
    # Ampora's windows dark.
    light_panel = item.icon_lightness()
    if light_panel is None or light_panel > 0.5:
        raise hs.Failure("the icon is not dark on the light panel: %r" % light_panel)
    session.run(["plasma-apply-colorscheme", "BreezeDark"])
    hs.wait_for("the icon to turn light on the dark panel",
                lambda: (item.icon_lightness() or 0) > 0.5, timeout=hs.PATIENCE)
    hs.wait_for("Preferences to turn dark with the dark scheme",
                lambda: (window_lightness(session, preferences, "preferences-dark") or 1) < 0.4, step=0.3)
    click(session, 10, 10)  # away from the menu and Preferences, so the panel holds still
    still(session, "dark")
    if ampora.poll() is not None:
        raise hs.Failure("Ampora ended")


if __name__ == "__main__":
    hs.main(lambda: hs.run_host("plasma", __file__, sys.argv[1], run,
                                ["Xvfb", "kwin_x11", "kded5", "plasmashell", "xdotool", "import", "convert",
                                 "dbus-daemon", "dbus-update-activation-environment"]))
