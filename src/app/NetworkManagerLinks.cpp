// SPDX-License-Identifier: MIT
#include "app/NetworkManagerLinks.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QList>
#include <QStringList>

#include "app/DbusCall.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kActiveInterface = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");

bool IsDialUp(const QString& type) {
    static const QStringList kinds = {QStringLiteral("ppp"), QStringLiteral("gsm"),
                                      QStringLiteral("cdma"), QStringLiteral("pppoe"),
                                      QStringLiteral("bluetooth")};
    return kinds.contains(type);
}

}  // namespace

NetworkManagerLinks::NetworkManagerLinks(QDBusConnection bus) : m_bus(std::move(bus)) {}

int NetworkManagerLinks::HangUpAll() {
    const QDBusConnection bus = dbuscall::BusOrSystem(m_bus);
    if (!bus.isConnected()) return 0;
    const QVariant active =
        dbuscall::Property(bus, kService, kPath, kService, QStringLiteral("ActiveConnections"));
    if (!active.isValid() || !active.canConvert<QDBusArgument>()) return 0;
    const auto paths = qdbus_cast<QList<QDBusObjectPath>>(active);

    // The whole list first, then the hang-ups, so one that fails leaves the rest up.
    QList<QDBusObjectPath> dialUps;
    for (const QDBusObjectPath& path : paths) {
        const QVariant type = dbuscall::Property(bus, kService, path.path(), kActiveInterface,
                                                 QStringLiteral("Type"));
        if (!type.isValid()) return 0;
        if (IsDialUp(type.toString())) dialUps.push_back(path);
    }
    for (const QDBusObjectPath& path : dialUps) {
        const QDBusMessage reply =
            dbuscall::Call(bus, kService, kPath, kService, QStringLiteral("DeactivateConnection"),
                           {QVariant::fromValue(path)});
        if (dbuscall::Failed(reply)) return 0;
    }
    return 1;
}
