#!/usr/bin/python3
"""Ampora beside the battery indicators that Debian ships, on one battery.

Every indicator runs in a session of its own (Xvfb, a session bus, an
xfce4-panel whose tray hosts both StatusNotifierItems and XEmbed icons,
and, for those that read the battery through UPower, a system bus of its
own with its own upowerd), all at the same time on one umockdev battery
at the real /sys/class/power_supply. The battery first stays still, then
its power_now changes every 5 s (energy_now stepping down), each change
with its "change" uevent, as a laptop's fuel gauge sends them.

For each indicator, over each window: CPU %, wakeups a minute (each time
one of its threads went to sleep: voluntary context switches), the tray
host's wakeups, its memory, and (in a window of its own, since tracing
costs wakeups) the power_supply files it opened a minute.

    umockdev-wrapper python3 bench/side-by-side.py [--seconds N] [--only a,b] AMPORA

AMPORA is the built or installed bin/ampora. Indicators: ampora,
xfce4-power-manager (its panel plugin and daemon), cbatticon,
mate-power-manager (+ upowerd), lxqt-powermanagement (+ upowerd); those not
installed are left out. Needs Xvfb, dbus-daemon, xfce4-panel, strace and
umockdev's GI bindings, and python3-dbusmock (logind). Prints a Markdown table.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

import gi

gi.require_version("UMockdev", "1.0")
from gi.repository import UMockdev  # noqa: E402

BATTERY = [
    "type", "Battery", "present", "1", "status", "Discharging", "capacity", "57",
    "energy_full_design", "57000000", "energy_full", "51300000", "energy_now", "29241000",
    "power_now", "13680000", "voltage_now", "11400000", "voltage_min_design", "11100000",
    "cycle_count", "312", "technology", "Li-ion", "manufacturer", "ACME", "model_name", "Bench Battery",
]
ADAPTER = ["type", "Mains", "online", "0"]

PANEL = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="26"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
        {extra_id}
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
    </property>
    <property name="plugin-2" type="string" value="systray">
      <property name="square-icons" type="bool" value="true"/>
    </property>
    {extra_plugin}
  </property>
</channel>
"""

SYSTEM_BUS = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
"""


class Indicator:
    """One indicator's session and the processes to measure."""

    def __init__(self, name, command, display, root, needs_upower=False, panel_plugin=None, config=None):
        self.name, self.command, self.display = name, command, display
        self.label = name
        self.needs_upower, self.panel_plugin, self.config = needs_upower, panel_plugin, config or {}
        self.home = os.path.join(root, name)
        self.procs = []
        self.pid = None
        self.upowerd = None
        self.panel = None

    def start(self, base_env):
        os.makedirs(self.home)
        env = dict(base_env)
        runtime = os.path.join(self.home, "run")
        os.makedirs(runtime, mode=0o700)
        env.update(HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                   XDG_DATA_HOME=os.path.join(self.home, ".local/share"),
                   XDG_CACHE_HOME=os.path.join(self.home, ".cache"), XDG_RUNTIME_DIR=runtime,
                   DISPLAY=self.display, GSETTINGS_BACKEND="memory", NO_AT_BRIDGE="1")
        for path, text in self.config.items():
            full = os.path.join(self.home, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        panel_dir = os.path.join(env["XDG_CONFIG_HOME"], "xfce4/xfconf/xfce-perchannel-xml")
        os.makedirs(panel_dir)
        extra_id, extra_plugin = "", ""
        if self.panel_plugin:
            extra_id = '<value type="int" value="3"/>'
            extra_plugin = f'<property name="plugin-3" type="string" value="{self.panel_plugin}"/>'
        with open(os.path.join(panel_dir, "xfce4-panel.xml"), "w") as f:
            f.write(PANEL.format(extra_id=extra_id, extra_plugin=extra_plugin))

        self.spawn(["Xvfb", self.display, "-screen", "0", "1280x800x24", "-nolisten", "tcp", "+extension", "DPMS"], env)
        time.sleep(1)
        bus = self.spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"], env,
                         stdout=subprocess.PIPE)
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
        if self.needs_upower:
            socket = os.path.join(self.home, "system_bus_socket")
            config = os.path.join(self.home, "system.conf")
            with open(config, "w") as f:
                f.write(SYSTEM_BUS.format(socket=socket))
            self.spawn(["dbus-daemon", "--config-file", config, "--nofork"], env)
            env["DBUS_SYSTEM_BUS_ADDRESS"] = "unix:path=" + socket
            time.sleep(0.5)
            # logind, which the power managers ask about sleep and lids.
            self.spawn(["/usr/bin/python3", "-m", "dbusmock", "--system", "--template", "logind"], env)
            self.upowerd = self.spawn(["/usr/libexec/upowerd"], env).pid
        self.panel = self.spawn(["xfce4-panel"], env).pid
        time.sleep(2)
        self.pid = self.spawn(self.command, env).pid

    def spawn(self, command, env, stdout=subprocess.DEVNULL):
        log = open(os.path.join(self.home, os.path.basename(command[0]) + ".log"), "w")
        proc = subprocess.Popen(command, env=env, stdout=stdout, stderr=log, start_new_session=True)
        self.procs.append(proc)
        return proc

    def stop(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.send_signal(signal.SIGTERM)
        for proc in reversed(self.procs):
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                proc.kill()

    def own_pids(self):
        """The indicator and what it started, and for the xfce plugin its
        panel wrapper (the plugin runs in a process of its own)."""
        pids = [self.pid] + children(self.pid) if os.path.exists(f"/proc/{self.pid}") else []
        if self.panel_plugin:
            pids += [p for p in children(self.panel) if "wrapper" in cmdline(p)]
        return pids

    def host_pids(self):
        return [self.panel] + [p for p in children(self.panel) if "wrapper" not in cmdline(p)]


def children(pid):
    found = []
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/children") as f:
                for child in f.read().split():
                    found.append(int(child))
                    found += children(int(child))
    except OSError:
        pass
    return found


def comm(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return ""


def cmdline(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return f.read().replace(b"\0", b" ").decode(errors="replace")
    except OSError:
        return ""


def counters(pids):
    """(voluntary switches of every thread, CPU ns, RSS kB) summed."""
    switches = ns = rss = 0
    for pid in pids:
        try:
            for task in os.listdir(f"/proc/{pid}/task"):
                with open(f"/proc/{pid}/task/{task}/status") as f:
                    for line in f:
                        if line.startswith("voluntary_ctxt_switches"):
                            switches += int(line.split()[1])
                with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                    ns += int(f.read().split()[0])
            with open(f"/proc/{pid}/status") as f:
                for line in f:
                    if line.startswith("VmRSS"):
                        rss += int(line.split()[1])
        except OSError:
            pass
    return switches, ns, rss


def measure(indicators, seconds):
    """Counters of every indicator, its upowerd and its host over one window."""
    groups = {}
    for ind in indicators:
        groups[(ind.name, "own")] = ind.own_pids()
        groups[(ind.name, "upowerd")] = [ind.upowerd] if ind.upowerd else []
        groups[(ind.name, "host")] = ind.host_pids()
    before = {key: counters(pids) for key, pids in groups.items()}
    time.sleep(seconds)
    after = {key: counters(pids) for key, pids in groups.items()}
    result = {}
    for key in groups:
        b, a = before[key], after[key]
        result[key] = {
            "wakeups": (a[0] - b[0]) * 60.0 / seconds,
            "cpu": (a[1] - b[1]) / 1e9 / seconds * 100.0,
            "rss": a[2] / 1024.0,
        }
    return result


def count_opens(indicators, seconds, workdir):
    """power_supply files each indicator (and its upowerd) opened a minute."""
    tracers = {}
    for ind in indicators:
        pids = ind.own_pids() + ([ind.upowerd] if ind.upowerd else [])
        out = os.path.join(workdir, f"{ind.name}.trace")
        args = ["strace", "-f", "-qq", "-e", "trace=open,openat", "-o", out]
        for pid in pids:
            args += ["-p", str(pid)]
        tracers[ind.name] = (subprocess.Popen(args, stderr=subprocess.DEVNULL), out)
    time.sleep(seconds)
    opens = {}
    for name, (tracer, out) in tracers.items():
        tracer.send_signal(signal.SIGINT)
        tracer.wait()
        with open(out) as f:
            opens[name] = sum(1 for line in f if "power_supply" in line and "open" in line) * 60.0 / seconds
    return opens


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=int, default=300)
    parser.add_argument("--only", default="")
    parser.add_argument("--also", default="", help="another Ampora build to run beside (an older one)")
    parser.add_argument("ampora")
    args = parser.parse_args()
    # A stopped run still stops its sessions.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    if "umockdev" not in os.environ.get("LD_PRELOAD", ""):
        sys.exit("run under umockdev-wrapper")

    testbed = UMockdev.Testbed.new()
    battery = testbed.add_device("power_supply", "BAT0", None, BATTERY, ["POWER_SUPPLY_NAME", "BAT0"])
    testbed.add_device("power_supply", "AC", None, ADAPTER, ["POWER_SUPPLY_NAME", "AC"])
    env = dict(os.environ)
    env["UMOCKDEV_DIR"] = testbed.get_root_dir()
    env.pop("AMPORA_POWER_SUPPLY_DIR", None)
    for var in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS"):
        env.pop(var, None)

    root = tempfile.mkdtemp(prefix="side-by-side-")
    ampora_conf = "[General]\nkUserDefaultsHideAtStartup=true\nBackgroundApp=true\nWelcomeWindowShown=true\n"
    candidates = [
        ("ampora", [os.path.abspath(args.ampora)], False, None,
         {".config/Ampora/Ampora.conf": ampora_conf}),
        ("ampora-other", [os.path.abspath(args.also or args.ampora)], False, None,
         {".config/Ampora/Ampora.conf": ampora_conf}),
        ("xfce4-power-manager", ["xfce4-power-manager", "--no-daemon"], True, "power-manager-plugin", {}),
        ("cbatticon", ["cbatticon"], False, None, {}),
        ("mate-power-manager", ["mate-power-manager"], True, None, {}),
        ("lxqt-powermanagement", ["lxqt-powermanagement"], True, None,
         {".config/lxqt/lxqt-powermanagement.conf": "[General]\nshowIcon=true\n__userfile__=true\n"}),
    ]
    only = set(filter(None, args.only.split(",")))
    indicators = []
    display = 180
    for name, command, upower, plugin, config in candidates:
        if (only and name not in only) or (name == "ampora-other" and not args.also):
            continue
        if not shutil.which(command[0]):
            print(f"{name}: not installed, left out", file=sys.stderr)
            continue
        indicators.append(Indicator(name, command, f":{display}", root, upower, plugin, config))
        display += 1

    changing = threading.Event()
    stop = threading.Event()

    # The values are rewritten in place, as sysfs changes its files (the
    # test bed's own set_attribute puts a new file under the name); they
    # keep their number of digits, so one write replaces the old value whole.
    folder = os.path.join(testbed.get_root_dir(), battery.lstrip("/"))

    def rewrite(name, value):
        with open(os.path.join(folder, name), "r+") as f:
            f.write(f"{value}\n")

    def change_battery():
        i = 0
        while not stop.wait(5):
            if not changing.is_set():
                continue
            rewrite("power_now", 13000000 + (i % 7) * 310000)
            rewrite("energy_now", 29241000 - (i % 40) * 4000)
            testbed.uevent(battery, "change")
            i += 1

    changer = threading.Thread(target=change_battery, daemon=True)
    changer.start()
    try:
        for ind in indicators:
            ind.start(env)
        time.sleep(20)  # first readings, icons, the first snapshot
        for ind in indicators:
            if comm(ind.pid) == "" or open(f"/proc/{ind.pid}/stat").read().split(") ")[1][0] == "Z":
                log = os.path.join(ind.home, os.path.basename(ind.command[0]) + ".log")
                with open(log) as f:
                    print(f"{ind.name}: did not keep running:\n{f.read()[-2000:]}", file=sys.stderr)
                ind.label += " (its panel plugin alone: the daemon did not keep running)"
        static = measure(indicators, args.seconds)
        static_opens = count_opens(indicators, args.seconds, root)
        changing.set()
        time.sleep(10)
        live = measure(indicators, args.seconds)
        live_opens = count_opens(indicators, args.seconds, root)
    finally:
        stop.set()
        for ind in indicators:
            ind.stop()
        shutil.rmtree(root, ignore_errors=True)

    print(f"{args.seconds} s windows; power_now changing every 5 s with a uevent in the changing ones\n")
    print("| indicator | static CPU % | static wakeups/min | changing CPU % | changing wakeups/min "
          "(+ its tray host) | sysfs opens/min static / changing | RSS MB |")
    print("|---|---|---|---|---|---|---|")
    for ind in indicators:
        s, l = static[(ind.name, "own")], live[(ind.name, "own")]
        su, lu = static[(ind.name, "upowerd")], live[(ind.name, "upowerd")]
        host = live[(ind.name, "host")]
        name = ind.label + (" + upowerd" if ind.upowerd else "")
        cpu_s = f"{s['cpu']:.3f}" + (f" + {su['cpu']:.3f}" if ind.upowerd else "")
        cpu_l = f"{l['cpu']:.3f}" + (f" + {lu['cpu']:.3f}" if ind.upowerd else "")
        wake_s = f"{s['wakeups']:.0f}" + (f" + {su['wakeups']:.0f}" if ind.upowerd else "")
        wake_l = f"{l['wakeups']:.0f}" + (f" + {lu['wakeups']:.0f}" if ind.upowerd else "")
        rss = f"{l['rss']:.1f}" + (f" + {lu['rss']:.1f}" if ind.upowerd else "")
        print(f"| {name} | {cpu_s} | {wake_s} | {cpu_l} | {wake_l} (+ {host['wakeups']:.0f}) | "
              f"{static_opens[ind.name]:.0f} / {live_opens[ind.name]:.0f} | {rss} |")
    print("\nThe tray host's figure is the whole xfce4-panel of that session, static ones included: "
          "compare it with the other rows'.")


if __name__ == "__main__":
    main()
