#!/usr/bin/python3
"""A notification service that is running but fails every Notify call, as
a broken or overloaded daemon does. Prints READY once its name is taken.
"""
import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

IFACE = "org.freedesktop.Notifications"


class Failing(dbus.service.Object):
    @dbus.service.method(IFACE, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, timeout):
        raise dbus.exceptions.DBusException("Out of memory", name="org.freedesktop.DBus.Error.NoMemory")

    @dbus.service.method(IFACE, out_signature="as")
    def GetCapabilities(self):
        return ["body"]

    @dbus.service.method(IFACE, out_signature="ssss")
    def GetServerInformation(self):
        return ["failing", "tests", "1", "1.2"]


DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
name = dbus.service.BusName(IFACE, bus)
service = Failing(bus, "/org/freedesktop/Notifications")
print("READY", flush=True)
GLib.MainLoop().run()
