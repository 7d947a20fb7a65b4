#!/usr/bin/python3
"""timedated's change reports for tests, on the bus it is given.

Takes the name org.freedesktop.timedate1 and, for each line on standard
input, emits PropertiesChanged on /org/freedesktop/timedate1:
  changed ZONE        Timezone changed to ZONE
  invalidated         Timezone invalidated (no value sent)
Prints READY once the name is taken.
"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PATH = "/org/freedesktop/timedate1"
PROPS = "org.freedesktop.DBus.Properties"


class Timedate(dbus.service.Object):
    @dbus.service.signal(PROPS, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass


def read_line(source, condition, timedate):
    line = source.readline()
    if not line:
        loop.quit()
        return False
    words = line.split()
    if words[:1] == ["changed"] and len(words) == 2:
        timedate.PropertiesChanged("org.freedesktop.timedate1",
                                   dbus.Dictionary({"Timezone": words[1]}, signature="sv"),
                                   dbus.Array([], signature="s"))
    elif words[:1] == ["invalidated"]:
        timedate.PropertiesChanged("org.freedesktop.timedate1", dbus.Dictionary({}, signature="sv"),
                                   dbus.Array(["Timezone"], signature="s"))
    return True


DBusGMainLoop(set_as_default=True)
bus = dbus.bus.BusConnection(sys.argv[1])
name = dbus.service.BusName("org.freedesktop.timedate1", bus)
timedate = Timedate(bus, PATH)
loop = GLib.MainLoop()
GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, read_line, timedate)
print("READY", flush=True)
loop.run()
