#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A stand-in Secret Service (org.freedesktop.secrets) on a private D-Bus, for tests.

    fake_secret_service.py BUS_ADDRESS DUMP_PATH

It speaks the "plain" session algorithm only, keeps one unlocked collection under the alias
"default", and never prompts. After every change the items are written to DUMP_PATH as JSON
(label, attributes and secret of each), so that a test sees what was stored; "ready" goes to
standard output once the name is owned.
"""
import json
import os
import sys

import dbus
import dbus.bus
import dbus.exceptions
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

SERVICE = "org.freedesktop.Secret.Service"
COLLECTION = "org.freedesktop.Secret.Collection"
ITEM = "org.freedesktop.Secret.Item"
SESSION = "org.freedesktop.Secret.Session"
ROOT = "/org/freedesktop/secrets"
COLLECTION_PATH = ROOT + "/collection/login"


def not_supported(text):
    return dbus.exceptions.DBusException(text, name="org.freedesktop.DBus.Error.NotSupported")


class Session(dbus.service.Object):
    @dbus.service.method(SESSION, in_signature="", out_signature="")
    def Close(self):
        self.remove_from_connection()


class PropertiesObject(dbus.service.Object):
    """An object whose properties() are read through the properties interface as those of its
    INTERFACE."""

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.properties()[name]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.properties() if interface == self.INTERFACE else {}


class Item(PropertiesObject):
    INTERFACE = ITEM

    def __init__(self, bus, path, owner, label, attributes, secret, content_type):
        super().__init__(bus, path)
        self.path = path
        self.owner = owner
        self.label = label
        self.attributes = attributes
        self.secret = secret
        self.content_type = content_type

    def properties(self):
        return {
            "Label": dbus.String(self.label),
            "Attributes": dbus.Dictionary(self.attributes, signature="ss"),
            "Locked": dbus.Boolean(False),
            "Created": dbus.UInt64(0),
            "Modified": dbus.UInt64(0),
        }

    @dbus.service.method(ITEM, in_signature="o", out_signature="(oayays)")
    def GetSecret(self, session):
        return self.owner.secret_struct(self, session)

    @dbus.service.method(ITEM, in_signature="", out_signature="o")
    def Delete(self):
        self.owner.delete(self)
        return dbus.ObjectPath("/")


class Collection(PropertiesObject):
    INTERFACE = COLLECTION
    SUPPORTS_MULTIPLE_OBJECT_PATHS = True

    def __init__(self, bus, owner):
        super().__init__(bus, COLLECTION_PATH)
        # libsecret reaches the default collection through its alias path.
        self.add_to_connection(bus, ROOT + "/aliases/default")
        self.owner = owner

    def properties(self):
        return {
            "Items": dbus.Array([i.path for i in self.owner.items], signature="o"),
            "Label": dbus.String("Login"),
            "Locked": dbus.Boolean(False),
            "Created": dbus.UInt64(0),
            "Modified": dbus.UInt64(0),
        }

    @dbus.service.method(COLLECTION, in_signature="a{sv}(oayays)b", out_signature="oo")
    def CreateItem(self, properties, secret, replace):
        attributes = {str(k): str(v) for k, v in
                      properties.get(ITEM + ".Attributes", {}).items()}
        label = str(properties.get(ITEM + ".Label", ""))
        if replace:
            for old in [i for i in self.owner.items if i.attributes == attributes]:
                self.owner.delete(old)
        item = self.owner.add(label, attributes, bytes(secret[2]), str(secret[3]))
        return dbus.ObjectPath(item.path), dbus.ObjectPath("/")

    @dbus.service.method(COLLECTION, in_signature="a{ss}", out_signature="ao")
    def SearchItems(self, attributes):
        return dbus.Array([i.path for i in self.owner.matching(attributes)], signature="o")


class Service(PropertiesObject):
    INTERFACE = SERVICE

    def __init__(self, bus, dump_path):
        super().__init__(bus, ROOT)
        self.bus = bus
        self.dump_path = dump_path
        self.items = []
        self.next_item = 1
        self.next_session = 1
        self.collection = Collection(bus, self)
        self.dump()

    def add(self, label, attributes, secret, content_type):
        path = COLLECTION_PATH + "/%d" % self.next_item
        self.next_item += 1
        item = Item(self.bus, path, self, label, attributes, secret, content_type)
        self.items.append(item)
        self.dump()
        return item

    def delete(self, item):
        self.items.remove(item)
        item.remove_from_connection()
        self.dump()

    def matching(self, attributes):
        wanted = {str(k): str(v) for k, v in attributes.items()}
        return [i for i in self.items
                if all(i.attributes.get(k) == v for k, v in wanted.items())]

    def secret_struct(self, item, session):
        return (dbus.ObjectPath(session), dbus.ByteArray(b""), dbus.ByteArray(item.secret),
                dbus.String(item.content_type))

    def dump(self):
        with open(self.dump_path + ".new", "w", encoding="utf-8") as out:
            json.dump([{"label": i.label, "attributes": i.attributes,
                        "secret": i.secret.decode("utf-8", "replace")} for i in self.items], out)

        os.replace(self.dump_path + ".new", self.dump_path)

    def properties(self):
        return {"Collections": dbus.Array([COLLECTION_PATH], signature="o")}

    @dbus.service.method(SERVICE, in_signature="sv", out_signature="vo")
    def OpenSession(self, algorithm, argument):
        if algorithm != "plain":
            raise not_supported("only the plain algorithm")
        path = ROOT + "/session/%d" % self.next_session
        self.next_session += 1
        Session(self.bus, path)
        return dbus.String("", variant_level=1), dbus.ObjectPath(path)

    @dbus.service.method(SERVICE, in_signature="a{ss}", out_signature="aoao")
    def SearchItems(self, attributes):
        found = [i.path for i in self.matching(attributes)]
        return dbus.Array(found, signature="o"), dbus.Array([], signature="o")

    @dbus.service.method(SERVICE, in_signature="ao", out_signature="aoo")
    def Unlock(self, objects):
        return dbus.Array(objects, signature="o"), dbus.ObjectPath("/")

    @dbus.service.method(SERVICE, in_signature="aoo", out_signature="a{o(oayays)}")
    def GetSecrets(self, items, session):
        found = {}
        for item in self.items:
            if item.path in [str(p) for p in items]:
                found[dbus.ObjectPath(item.path)] = self.secret_struct(item, session)
        return dbus.Dictionary(found, signature="o(oayays)")

    @dbus.service.method(SERVICE, in_signature="a{sv}s", out_signature="oo")
    def CreateCollection(self, properties, alias):
        return dbus.ObjectPath(COLLECTION_PATH), dbus.ObjectPath("/")

    @dbus.service.method(SERVICE, in_signature="s", out_signature="o")
    def ReadAlias(self, name):
        return dbus.ObjectPath(COLLECTION_PATH if name == "default" else "/")


def main():
    address, dump_path = sys.argv[1], sys.argv[2]
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(address)
    service = Service(bus, dump_path)
    # Kept in a name: a BusName that is collected gives the name up again.
    name = dbus.service.BusName("org.freedesktop.secrets", bus)
    print("ready", flush=True)
    GLib.MainLoop().run()
    del service, name


if __name__ == "__main__":
    main()
