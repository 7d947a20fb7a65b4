#!/usr/bin/python3
"""Ampora on the real /sys/class/power_supply, with udev.

umockdev shows a described laptop battery and mains adapter at the real
sysfs path to Ampora and its libudev, and sends the kernel's uevents. Run
under umockdev-wrapper; ampora is started WITHOUT AMPORA_POWER_SUPPLY_DIR.
The running app is watched the way a panel sees it: the StatusNotifierItem's
label and tooltip on a private session bus, with the watcher stand-in.

Exits 77 (skipped) when umockdev or its GI bindings are missing, or fails
then when AMPORA_REQUIRE_TEST_TOOLS=1 (as CI runs).
"""
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

try:
    import gi

    gi.require_version("UMockdev", "1.0")
    from gi.repository import UMockdev
    import dbus
except (ImportError, ValueError) as missing:
    required = os.environ.get("AMPORA_REQUIRE_TEST_TOOLS") == "1"
    print(f"{'FAIL' if required else 'SKIP'}: {missing} (gir1.2-umockdev-1.0, python3-dbus)")
    sys.exit(1 if required else 77)

HERE = os.path.dirname(os.path.abspath(__file__))
WATCHER = os.path.join(HERE, "..", "e2e", "StatusNotifierWatcherStandIn.py")
APP = os.environ.get("AMPORA_APP", "ampora")
SNI = "org.kde.StatusNotifierItem"
# Well inside the periodic re-read (15 s): a value that arrives by then came
# with its uevent.
FOLLOW_SECONDS = 5.0

BATTERY = [
    "type", "Battery",
    "present", "1",
    "status", "Discharging",
    "capacity", "57",
    "charge_now", "2850000",
    "charge_full", "5000000",
    "charge_full_design", "5200000",
    "current_now", "1200000",
    "voltage_now", "11800000",
    "cycle_count", "123",
    "manufacturer", "ACME",
    "model_name", "Test Battery",
]
ADAPTER = ["type", "Mains", "online", "0"]


def poll(condition, seconds, step=0.05):
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(step)


class RealSysfs(unittest.TestCase):
    def setUp(self):
        if "umockdev" not in os.environ.get("LD_PRELOAD", ""):
            self.skipTest("not running under umockdev-wrapper")
        self.testbed = UMockdev.Testbed.new()
        self.battery = self.testbed.add_device(
            "power_supply", "BAT0", None, BATTERY, ["POWER_SUPPLY_NAME", "BAT0"])
        self.adapter = self.testbed.add_device(
            "power_supply", "AC", None, ADAPTER, ["POWER_SUPPLY_NAME", "AC"])
        self.home = tempfile.mkdtemp(prefix="ampora-sysfs-")
        self.addCleanup(shutil.rmtree, self.home, ignore_errors=True)
        self.env = dict(os.environ)
        self.env.pop("AMPORA_POWER_SUPPLY_DIR", None)
        # The test bed names its folder in the C environment only.
        self.env["UMOCKDEV_DIR"] = self.testbed.get_root_dir()
        for var in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"):
            self.env.pop(var, None)
        runtime = os.path.join(self.home, "run")
        os.makedirs(runtime, mode=0o700)
        self.env.update(HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                        XDG_DATA_HOME=os.path.join(self.home, "data"),
                        XDG_CACHE_HOME=os.path.join(self.home, "cache"), XDG_RUNTIME_DIR=runtime,
                        QT_QPA_PLATFORM="offscreen", LC_ALL="C.UTF-8")

    def status(self):
        out = subprocess.run([APP, "--status", "--json"], env=self.env, capture_output=True, text=True,
                             timeout=60)
        self.assertEqual(out.returncode, 0, out.stderr)
        return json.loads(out.stdout)

    def change(self, device, **attributes):
        for name, value in attributes.items():
            self.testbed.set_attribute(device, name, str(value))
        self.testbed.uevent(device, "change")

    def test_status_reads_the_battery_and_adapter_and_follows_changes(self):
        s = self.status()
        self.assertTrue(s["hasBatteryInstalled"])
        self.assertAlmostEqual(s["chargeLevel"], 0.57)
        self.assertEqual(s["cycles"], 123)
        self.assertEqual(s["maxCharge"], 5000)  # µAh → mAh
        self.assertEqual(s["maxCapacity"], 5200)
        self.assertEqual(s["voltage"], 11800)  # µV → mV
        self.assertFalse(s["isConnectedToPowerSource"])
        self.assertFalse(s["isCharging"])
        self.assertEqual(s["title"], "57%")

        # Plugged in, then out again.
        self.change(self.adapter, online=1)
        self.change(self.battery, status="Charging", capacity=60, charge_now=3000000)
        s = self.status()
        self.assertTrue(s["isConnectedToPowerSource"])
        self.assertTrue(s["isCharging"])
        self.assertAlmostEqual(s["chargeLevel"], 0.60)
        self.change(self.adapter, online=0)
        self.change(self.battery, status="Discharging")
        s = self.status()
        self.assertFalse(s["isConnectedToPowerSource"])
        self.assertFalse(s["isCharging"])

        # The battery taken out, then put back.
        self.testbed.uevent(self.battery, "remove")
        self.testbed.remove_device(self.battery)
        self.assertFalse(self.status()["hasBatteryInstalled"])
        self.battery = self.testbed.add_device(
            "power_supply", "BAT0", None, BATTERY, ["POWER_SUPPLY_NAME", "BAT0"])
        s = self.status()
        self.assertTrue(s["hasBatteryInstalled"])
        self.assertAlmostEqual(s["chargeLevel"], 0.57)

    def test_running_app_follows_uevents(self):
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.addCleanup(self.stop, bus)
        address = bus.stdout.readline().strip()
        bus.stdout.close()
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        watcher = subprocess.Popen([sys.executable, WATCHER, "--labels"], env=self.env,
                                   stdout=subprocess.PIPE, text=True)
        self.addCleanup(self.stop, watcher)
        self.assertEqual(watcher.stdout.readline().strip(), "READY")
        watcher.stdout.close()
        app = subprocess.Popen([APP], env=self.env)
        self.addCleanup(self.stop, app)

        connection = dbus.bus.BusConnection(address)
        watcher_object = connection.get_object("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher")

        def item():
            items = watcher_object.Get("org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems",
                                       dbus_interface="org.freedesktop.DBus.Properties")
            return str(items[0]) if items else None

        registered = poll(item, 30)
        self.assertTrue(registered, "the app registered no status item")
        service, _, path = registered.partition("/")
        sni = connection.get_object(service, "/" + path if path else "/StatusNotifierItem")

        def label():
            return str(sni.Get(SNI, "XAyatanaLabel", dbus_interface="org.freedesktop.DBus.Properties"))

        def tooltip():
            tip = sni.Get(SNI, "ToolTip", dbus_interface="org.freedesktop.DBus.Properties")
            return str(tip[2]) + " " + str(tip[3])

        self.assertEqual(poll(lambda: label() == "57%", 30) and label(), "57%")

        cases = [
            ("a new charge", self.battery, {"capacity": 42, "charge_now": 2100000}, "42%"),
            ("plugged in", self.adapter, {"online": 1}, None),
            ("unplugged", self.adapter, {"online": 0}, None),
        ]
        for name, device, attributes, expected_label in cases:
            with self.subTest(name):
                before = tooltip()
                self.change(device, **attributes)
                if name == "plugged in":
                    self.change(self.battery, status="Charging")
                elif name == "unplugged":
                    self.change(self.battery, status="Discharging")
                if expected_label:
                    self.assertTrue(poll(lambda: label() == expected_label, FOLLOW_SECONDS),
                                    f"label stayed {label()!r}")
                else:
                    self.assertTrue(poll(lambda: tooltip() != before, FOLLOW_SECONDS),
                                    f"tooltip stayed {before!r}")

        with self.subTest("battery removed and added"):
            # Without a battery the model keeps its last figures; the app
            # must live on and take up the battery that comes back.
            self.testbed.uevent(self.battery, "remove")
            self.testbed.remove_device(self.battery)
            self.battery = self.testbed.add_device(
                "power_supply", "BAT0", None, BATTERY, ["POWER_SUPPLY_NAME", "BAT0"])
            self.assertTrue(poll(lambda: label() == "57%", FOLLOW_SECONDS), f"label is {label()!r}")
        self.assertIsNone(app.poll(), "the app ended")

    def test_follow_prints_a_line_on_a_kernel_event(self):
        """`--status --waybar --follow` on the real sysfs: a uevent that changes
        what the bar shows gives one new line at once (far inside the 15 s
        re-read); one that changes nothing shown gives none; SIGTERM ends it."""
        follower = subprocess.Popen([APP, "--status", "--waybar", "--follow"], env=self.env,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.addCleanup(self.stop, follower)

        def next_line(seconds):
            ready, _, _ = select.select([follower.stdout], [], [], seconds)
            return json.loads(follower.stdout.readline()) if ready else None

        first = next_line(30)
        self.assertIsNotNone(first, "no first line")
        self.assertEqual((first["class"], first["text"]), ("discharging", "57%"))
        # Nothing the bar shows: no line. The visible change after it shows
        # that none came in between.
        self.change(self.battery, voltage_now=11700000)
        # Plugged in: both files change before either event, as the kernel
        # has them, so that any re-read sees the whole change.
        started = time.monotonic()
        self.testbed.set_attribute(self.adapter, "online", "1")
        self.testbed.set_attribute(self.battery, "status", "Charging")
        self.testbed.uevent(self.adapter, "change")
        self.testbed.uevent(self.battery, "change")
        line = next_line(2.0)
        self.assertIsNotNone(line, "no line within 2 s of the uevent")
        self.assertLess(time.monotonic() - started, 2.0)
        self.assertEqual(line["class"], "charging", line)
        follower.terminate()
        _, err = follower.communicate(timeout=5)
        self.assertEqual(follower.returncode, 0, err)

    @staticmethod
    def stop(process):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


if __name__ == "__main__":
    unittest.main(verbosity=2)
