"""What the end-to-end tests on the big desktops share: a private folder,
processes that end with the test, a session bus, a fake battery, waiting
for a condition, pictures of the screen, and Ampora's panel item as the host
sees it on the bus."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

import dbus

HERE = os.path.dirname(os.path.abspath(__file__))
E2E = os.path.dirname(HERE)
PATIENCE = 60  # seconds; far more than a loaded machine needs
WATCHER = "org.kde.StatusNotifierWatcher"


class Skip(Exception):
    pass


class Failure(Exception):
    pass


def require(programs=(), files=()):
    for program in programs:
        if shutil.which(program) is None:
            raise Skip("%s is missing" % program)
    for path in files:
        if not os.path.exists(path):
            raise Skip("%s is missing" % path)


def wait_for(what, condition, timeout=PATIENCE, step=0.1):
    """Polls `condition` until it answers something true, and answers that."""
    until = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > until:
            raise Failure("timed out waiting for " + what)
        time.sleep(step)


class Session:
    """Processes and files of one test; everything goes when it ends (the
    folder only when the session made it)."""

    def __init__(self, name, work=None):
        self.owns_work = work is None
        self.work = work or tempfile.mkdtemp(prefix="ampora-%s." % name)
        os.chmod(self.work, 0o755)
        self.processes = []
        self.env = {
            "PATH": "/usr/bin:/bin",
            "HOME": self.path("home"),
            "XDG_RUNTIME_DIR": self.path("run"),
            "XDG_CONFIG_HOME": self.path("config"),
            "XDG_DATA_HOME": self.path("data"),
            "XDG_CACHE_HOME": self.path("cache"),
            "LANG": "C.UTF-8",
        }
        for folder in ("home", "run", "config", "data", "cache"):
            os.makedirs(self.path(folder), mode=0o700, exist_ok=True)

    def path(self, *parts):
        return os.path.join(self.work, *parts)

    def write(self, relative, text):
        target = self.path(relative)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "w") as f:
            f.write(text)
        return target

    def start(self, name, argv, env=None, **kwargs):
        log = open(self.path(name + ".log"), "wb")
        process = subprocess.Popen(argv, env=env or self.env, stdout=log, stderr=subprocess.STDOUT,
                                   start_new_session=True, **kwargs)
        process.log_name = name
        self.processes.append(process)
        return process

    def log(self, name):
        try:
            with open(self.path(name + ".log"), errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def run(self, argv, env=None, check=True, **kwargs):
        result = subprocess.run(argv, env=env or self.env, capture_output=True, text=True, **kwargs)
        if check and result.returncode != 0:
            raise Failure("%s failed: %s" % (" ".join(argv), result.stderr.strip()))
        return result.stdout

    def start_session_bus(self):
        address = "unix:path=" + self.path("run", "bus")
        self.start("session-bus", ["dbus-daemon", "--session", "--nofork", "--address=" + address])
        wait_for("the session bus", lambda: os.path.exists(self.path("run", "bus")))
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        self.bus = wait_for("a connection to the session bus", self._connect)
        return address

    def _connect(self):
        try:
            return dbus.bus.BusConnection(self.env["DBUS_SESSION_BUS_ADDRESS"])
        except dbus.DBusException:
            return None

    def end(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, 15)
                except OSError:
                    pass
        for process in reversed(self.processes):
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, 9)
                process.wait()
        if self.owns_work:
            shutil.rmtree(self.work, ignore_errors=True)

    def shot_path(self, name):
        return self.path("shot-%s.png" % name)

    # A laptop running on its battery at 57 %.
    def fake_battery(self):
        root = self.path("power_supply")
        battery = {
            "type": "Battery", "scope": "System", "present": "1", "status": "Discharging",
            "technology": "Li-ion", "capacity": "57", "charge_full_design": "5000000",
            "charge_full": "4500000", "charge_now": "2565000", "current_now": "1200000",
            "voltage_now": "11400000", "voltage_min_design": "11100000", "cycle_count": "312",
            "health": "Good", "manufacturer": "ACME", "model_name": "AC-5000",
        }
        for name, attributes in (("BAT0", battery), ("AC", {"type": "Mains", "online": "0"})):
            os.makedirs(os.path.join(root, name))
            for key, value in attributes.items():
                with open(os.path.join(root, name, key), "w") as f:
                    f.write(value + "\n")
        return root


class Picture:
    """A screenshot as RGB rows (read through ImageMagick)."""

    def __init__(self, png):
        data = subprocess.run(["convert", png, "-depth", "8", "ppm:-"], capture_output=True,
                              check=True).stdout
        parts = data.split(maxsplit=4)
        self.width, self.height = int(parts[1]), int(parts[2])
        self.pixels = parts[4][-self.width * self.height * 3:]
        self.png = png

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def changed_since(self, before, area):
        """The bounding box (x, y, w, h) of the pixels that differ from
        `before` inside area, or None."""
        x0, y0, w, h = area
        xs, ys = [], []
        for y in range(y0, min(y0 + h, self.height)):
            for x in range(x0, min(x0 + w, self.width)):
                if sum(abs(a - b) for a, b in zip(self.at(x, y), before.at(x, y))) > 24:
                    xs.append(x)
                    ys.append(y)
        if not xs:
            return None
        return (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)


class AmporaItem:
    """Ampora's StatusNotifierItem and its menu as a panel host reads them."""

    def __init__(self, bus, service, path):
        self.bus = bus
        self.service = service
        self.path = path

    @staticmethod
    def registered(bus):
        """The item that the watcher lists for Ampora, or None."""
        try:
            watcher = bus.get_object(WATCHER, "/StatusNotifierWatcher")
            items = watcher.Get(WATCHER, "RegisteredStatusNotifierItems",
                                dbus_interface="org.freedesktop.DBus.Properties")
        except dbus.DBusException:
            return None
        for entry in items:
            entry = str(entry)
            service, _, path = entry.partition("/")
            path = "/" + path if path else "/StatusNotifierItem"
            try:
                item = bus.get_object(service, path)
                item_id = item.Get("org.kde.StatusNotifierItem", "Id",
                                   dbus_interface="org.freedesktop.DBus.Properties")
            except dbus.DBusException:
                continue
            if str(item_id).lower().startswith("ampora"):
                return AmporaItem(bus, service, path)
        return None

    def property(self, name):
        item = self.bus.get_object(self.service, self.path)
        return item.Get("org.kde.StatusNotifierItem", name,
                        dbus_interface="org.freedesktop.DBus.Properties")

    def icon_lightness(self):
        """The mean lightness (0..1) of the opaque pixels of the item's
        largest icon picture, or None without one."""
        pictures = self.property("IconPixmap")
        if not pictures:
            return None
        width, height, data = max(pictures, key=lambda p: int(p[0]) * int(p[1]))
        data = bytes(data)
        total, count = 0.0, 0
        for i in range(0, min(len(data), int(width) * int(height) * 4), 4):
            a, r, g, b = data[i], data[i + 1], data[i + 2], data[i + 3]  # ARGB, network order
            if a > 200:
                total += (max(r, g, b) + min(r, g, b)) / 510.0
                count += 1
        return total / count if count else None

    def menu_items(self):
        """(label, enabled, visible) of the menu's top-level entries."""
        menu = self.bus.get_object(self.service, str(self.property("Menu")))
        _, layout = menu.GetLayout(0, -1, dbus.Array([], signature="s"),
                                   dbus_interface="com.canonical.dbusmenu")
        entries = []
        for child in layout[2]:
            props = child[1]
            if props.get("type", "standard") == "separator":
                continue
            entries.append((str(props.get("label", "")).replace("_", ""),
                            bool(props.get("enabled", True)), bool(props.get("visible", True))))
        return entries


# What a top-level window is to assistive technology (Qt names a window
# without decoration a filler).
WINDOW_ROLES = ("frame", "filler", "window", "dialog")


class Accessibility:
    """AccessibleTree.py on the session's bus."""

    def __init__(self, session):
        self.session = session

    def call(self, *arguments):
        return subprocess.run(["/usr/bin/python3", os.path.join(E2E, "AccessibleTree.py")] + list(arguments),
                              env=self.session.env, capture_output=True, text=True, timeout=PATIENCE)

    def find(self, name, role=None, pid=None):
        arguments = ["find", "--name", name]
        if role:
            arguments += ["--role", role]
        if pid:
            arguments += ["--pid", str(pid)]
        result = self.call(*arguments)
        if result.returncode != 0:
            return []
        return [json.loads(line) for line in result.stdout.splitlines() if line.strip()]

    def press(self, name, role=None, pid=None):
        arguments = ["press", "--name", name]
        if role:
            arguments += ["--role", role]
        if pid:
            arguments += ["--pid", str(pid)]
        result = self.call(*arguments)
        if result.returncode != 0:
            raise Failure("could not press %r: %s" % (name, result.stderr.strip()))

    def window(self, title, pid):
        """The shown top-level window of that title, or None."""
        return next((o for o in self.find(title, None, pid)
                     if o["role"] in WINDOW_ROLES and o.get("width", 0) > 100), None)

    def active_window(self, title, pid):
        """The same, once it has the focus (a click on the icon hides only
        the window that has it)."""
        window = self.window(title, pid)
        return window if window and "active" in window["states"] else None

    def dump(self, pid=None):
        arguments = ["dump"] + (["--pid", str(pid)] if pid else [])
        return self.call(*arguments).stdout


NOBODY = 65534


def run_host(name, script, app, test, programs=(), files=()):
    """Runs `test(session, app)` in a session of its own. As root the session
    runs as nobody (compositors refuse root, and a root session is not what
    users run) in its own mount and network namespace, so that X display
    numbers and abstract sockets are private to it. AMPORA_HOST_SHOTS=DIR
    keeps the screenshots there."""
    work = os.environ.get("AMPORA_HOSTS_WORK")
    if work:
        return _inner(name, app, test, work)
    require(programs, files)
    if os.getuid() != 0:
        return _inner(name, app, test, None)
    work = tempfile.mkdtemp(prefix="ampora-%s." % name)
    os.chmod(work, 0o755)
    os.chown(work, NOBODY, NOBODY)
    try:
        command = ("mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix && exec setpriv --reuid=%d --regid=%d "
                   "--clear-groups /usr/bin/python3 -B %s %s" % (NOBODY, NOBODY, os.path.abspath(script), app))
        result = subprocess.run(["unshare", "--mount", "--net", "--", "/bin/sh", "-c", command],
                                env=dict(os.environ, AMPORA_HOSTS_WORK=work))
        _keep_shots(work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    sys.exit(result.returncode)  # the session said PASS, FAIL or SKIP


def _keep_shots(work):
    target = os.environ.get("AMPORA_HOST_SHOTS")
    if not target:
        return
    for name in os.listdir(work):
        if name.startswith("shot-"):
            shutil.copy(os.path.join(work, name), os.path.join(target, name[len("shot-"):]))


def _inner(name, app, test, work):
    session = Session(name, work)
    try:
        test(session, app)
    except Exception:
        for process in session.processes:
            print("--- %s ---\n%s" % (process.log_name, session.log(process.log_name)[-3000:]))
        raise
    finally:
        if work is None:
            _keep_shots(session.work)
        session.end()


def main(run):
    """Runs one host's test: exit 0 passed, 77 skipped (a host's programs
    are not installed; with AMPORA_REQUIRE_TEST_TOOLS=1 that fails), 1
    failed."""
    try:
        run()
    except Skip as reason:
        print("SKIP: %s" % reason)
        sys.exit(1 if os.environ.get("AMPORA_REQUIRE_TEST_TOOLS") == "1" else 77)
    except Failure as fault:
        print("FAIL: %s" % fault)
        sys.exit(1)
    print("PASS")
