#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Stand-ins for NetworkManager and systemd-logind on a private D-Bus, for tests.

    fake_system_services.py BUS_ADDRESS CONFIG_JSON LOG_PATH

CONFIG_JSON: {"network": true, "login": true,
              "connections": [{"type": "ppp", "fail": false}, ...],
              "refuse_shutdown": false, "no_schedule": false}
Every call that changes something is appended to LOG_PATH as one line before it is answered;
"ready" goes to standard output once both names are owned.
"""
import json
import sys
import time

import dbus
import dbus.bus
import dbus.exceptions
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NM = "org.freedesktop.NetworkManager"
ACTIVE = "org.freedesktop.NetworkManager.Connection.Active"
LOGIN = "org.freedesktop.login1"
MANAGER = "org.freedesktop.login1.Manager"


def log(line):
    with open(LOG_PATH, "a", encoding="utf-8") as out:
        out.write(line + "\n")


def no_property(interface, name):
    return dbus.exceptions.DBusException(
        "no property %s.%s" % (interface, name),
        name="org.freedesktop.DBus.Error.UnknownProperty")


class ActiveConnection(dbus.service.Object):
    def __init__(self, bus, path, kind, fail):
        super().__init__(bus, path)
        self.kind = kind
        self.fail = fail

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface == ACTIVE and name == "Type":
            return dbus.String(self.kind)
        raise no_property(interface, name)


class NetworkManager(dbus.service.Object):
    def __init__(self, bus, connections):
        super().__init__(bus, "/org/freedesktop/NetworkManager")
        self.active = []
        for number, c in enumerate(connections, start=1):
            path = "/org/freedesktop/NetworkManager/ActiveConnection/%d" % number
            self.active.append(ActiveConnection(bus, path, c["type"], c.get("fail", False)))

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface == NM and name == "ActiveConnections":
            return dbus.Array([dbus.ObjectPath(c.__dbus_object_path__) for c in self.active],
                              signature="o")
        raise no_property(interface, name)

    @dbus.service.method(NM, in_signature="o", out_signature="")
    def DeactivateConnection(self, path):
        log("DeactivateConnection " + str(path))
        for c in self.active:
            if c.__dbus_object_path__ == path:
                if c.fail:
                    raise dbus.exceptions.DBusException(
                        "cannot deactivate", name="org.freedesktop.NetworkManager.Failed")
                self.active.remove(c)
                return
        raise dbus.exceptions.DBusException(
            "not active", name="org.freedesktop.NetworkManager.ConnectionNotActive")


class Login(dbus.service.Object):
    def __init__(self, bus, refuse, no_schedule):
        super().__init__(bus, "/org/freedesktop/login1")
        self.refuse = refuse
        self.no_schedule = no_schedule

    def check(self):
        if self.refuse:
            raise dbus.exceptions.DBusException(
                "not allowed", name="org.freedesktop.DBus.Error.AccessDenied")

    @dbus.service.method(MANAGER, in_signature="sb", out_signature="")
    def SetWallMessage(self, message, enable):
        log("SetWallMessage %s|%d" % (message, int(enable)))

    @dbus.service.method(MANAGER, in_signature="st", out_signature="")
    def ScheduleShutdown(self, kind, usec):
        if self.no_schedule:
            raise dbus.exceptions.DBusException(
                "no such method", name="org.freedesktop.DBus.Error.UnknownMethod")
        log("ScheduleShutdown %s %d" % (kind, round(usec / 1e6 - time.time())))
        self.check()

    @dbus.service.method(MANAGER, in_signature="b", out_signature="")
    def PowerOff(self, interactive):
        log("PowerOff %d" % int(interactive))
        self.check()


def main():
    global LOG_PATH
    address, config_text, LOG_PATH = sys.argv[1:4]
    config = json.loads(config_text)
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(address)
    keep = []
    if config.get("network", True):
        keep.append(dbus.service.BusName(NM, bus))
        keep.append(NetworkManager(bus, config.get("connections", [])))
    if config.get("login", True):
        keep.append(dbus.service.BusName(LOGIN, bus))
        keep.append(Login(bus, config.get("refuse_shutdown", False),
                          config.get("no_schedule", False)))
    print("ready", flush=True)
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
