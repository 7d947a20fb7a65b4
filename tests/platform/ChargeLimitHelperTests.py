#!/usr/bin/python3
"""The charge limit helper (libexec/ampora/ampora-charge-limit) on the real
/sys/class/power_supply path, shown by umockdev: it writes only checked
values, only to the two threshold files of a system battery, and the
command line reads them back.

Run under umockdev-wrapper. Exits 77 (skipped) when umockdev or its GI
bindings are missing, or fails then when AMPORA_REQUIRE_TEST_TOOLS=1.
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest

try:
    import gi

    gi.require_version("UMockdev", "1.0")
    from gi.repository import UMockdev
except (ImportError, ValueError) as missing:
    required = os.environ.get("AMPORA_REQUIRE_TEST_TOOLS") == "1"
    print(f"{'FAIL' if required else 'SKIP'}: {missing} (gir1.2-umockdev-1.0)")
    sys.exit(1 if required else 77)

HELPER = os.environ["AMPORA_CHARGE_LIMIT_HELPER_PROGRAM"]
APP = os.environ["AMPORA_APP"]
END = "charge_control_end_threshold"
START = "charge_control_start_threshold"

BATTERY = ["type", "Battery", "present", "1", "status", "Discharging", "capacity", "57",
           "charge_now", "2850000", "charge_full", "5000000", "charge_full_design", "5200000",
           "voltage_now", "11800000", "charge_behaviour", "[auto] inhibit-charge force-discharge"]


class ChargeLimitHelper(unittest.TestCase):
    def setUp(self):
        if "umockdev" not in os.environ.get("LD_PRELOAD", ""):
            self.skipTest("not running under umockdev-wrapper")
        self.testbed = UMockdev.Testbed.new()
        self.sys = self.testbed.get_sys_dir()
        add = self.testbed.add_device
        self.bat0 = add("power_supply", "BAT0", None, BATTERY + [END, "100", START, "0"], [])
        # A battery whose firmware has no limit, a mouse's battery and an adapter.
        add("power_supply", "BAT1", None, BATTERY[:8], [])
        add("power_supply", "hidpp_battery_0", None, ["type", "Battery", "scope", "Device", END, "100"], [])
        add("power_supply", "AC", None, ["type", "Mains", "online", "1", END, "100"], [])
        # A threshold file that is a link to somewhere else.
        self.victim = tempfile.NamedTemporaryFile("w", delete=False)
        self.victim.write("untouched\n")
        self.victim.close()
        self.addCleanup(os.unlink, self.victim.name)
        linked = add("power_supply", "BAT2", None, ["type", "Battery", END, "100"], [])
        os.unlink(self.path(linked, END))
        os.symlink(self.victim.name, self.path(linked, END))

    def path(self, device, attribute):
        return os.path.join(self.sys, device[len("/sys/"):], attribute)

    def read(self, attribute, device=None):
        with open(self.path(device or self.bat0, attribute)) as f:
            return f.read().strip()

    def put(self, attribute, value):
        self.testbed.set_attribute(self.bat0, attribute, value)

    def helper(self, *arguments):
        return subprocess.run([HELPER, *arguments], capture_output=True, text=True, timeout=30)

    def test_writes_checked_values_in_an_order_the_kernel_accepts(self):
        # (thresholds before, arguments, end and start after)
        cases = [
            (("100", "0"), ["80"], ("80", "0")),
            (("100", "0"), ["80", "75"], ("80", "75")),
            (("100", "0"), ["30"], ("50", "0")),  # the end is clamped up to 50
            (("100", "0"), ["60", "70"], ("60", "59")),  # the start stays below the end
            (("80", "75"), ["60"], ("60", "59")),  # an old start above the new end comes down
            (("60", "55"), ["90", "85"], ("90", "85")),
            (("80", "75"), ["100", "0"], ("100", "0")),  # off
        ]
        for (end, start), arguments, expected in cases:
            with self.subTest(before=(end, start), arguments=arguments):
                self.put(END, end)
                self.put(START, start)
                result = self.helper("BAT0", *arguments)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual((self.read(END), self.read(START)), expected)

    def test_refuses_and_leaves_every_file_as_it_was(self):
        # (arguments, exit status, words of the message)
        cases = [
            (["BAT0", "150"], 1, "0 to 100"),
            (["BAT0", "-5"], 1, "0 to 100"),
            (["BAT0", "eighty"], 1, "0 to 100"),
            (["BAT0", "80.5"], 1, "0 to 100"),
            (["BAT0", "80", "101"], 1, "0 to 100"),
            (["BAT0"], 1, "usage"),
            (["BAT0", "80", "70", "60"], 1, "usage"),
            (["../BAT0", "80"], 2, "not a battery name"),
            (["BAT0/..", "80"], 2, "not a battery name"),
            (["..", "80"], 2, "not a battery name"),
            (["/sys/class/power_supply/BAT0", "80"], 2, "not a battery name"),
            (["NOPE", "80"], 2, "no power supply"),
            (["AC", "80"], 2, "not a battery"),
            (["hidpp_battery_0", "80"], 2, "not the computer's own"),
            (["BAT1", "80"], 3, "no charge limit"),
            (["BAT2", "80"], 4, END),  # a link is never followed
        ]
        for arguments, status, words in cases:
            with self.subTest(arguments=arguments):
                result = self.helper(*arguments)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertIn(words, result.stderr)
                self.assertEqual((self.read(END), self.read(START)), ("100", "0"))
        with open(self.victim.name) as f:
            self.assertEqual(f.read(), "untouched\n")
        self.assertEqual(self.read(END, "/sys/devices/AC"), "100")
        self.assertEqual(self.read(END, "/sys/devices/hidpp_battery_0"), "100")

    def status(self, *extra):
        env = dict(os.environ)
        env.pop("AMPORA_POWER_SUPPLY_DIR", None)
        # The test bed names its folder in the C environment only.
        env["UMOCKDEV_DIR"] = self.testbed.get_root_dir()
        env["XDG_CONFIG_HOME"] = tempfile.mkdtemp(prefix="ampora-limit-")
        result = subprocess.run([APP, "--status", "--json", *extra], capture_output=True, text=True,
                                env=env, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        return json.loads(result.stdout), result.stderr

    def test_the_status_reads_the_limit_back(self):
        self.assertEqual(self.helper("BAT0", "80", "75").returncode, 0)
        status, _ = self.status()
        self.assertEqual((status["chargeLimit"], status["chargeLimitStart"], status["chargeBehaviour"]),
                         (80, 75, "auto"))
        # Unreadable values are unknown, and say so in the log.
        self.put(END, "lots")
        self.put("charge_behaviour", "auto inhibit-charge")
        status, log = self.status("--verbose")
        self.assertEqual((status["chargeLimit"], status["chargeBehaviour"]), (None, None))
        self.assertIn("BAT0/charge_control_end_threshold", log)
        self.assertIn("BAT0/charge_behaviour", log)


if __name__ == "__main__":
    unittest.main(verbosity=2)
