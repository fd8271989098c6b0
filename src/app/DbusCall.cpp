// SPDX-License-Identifier: MIT
#include "app/DbusCall.h"

#include <QDBusVariant>

namespace dbuscall {

QDBusConnection BusOrSystem(const std::optional<QDBusConnection>& given) {
    return given ? *given : QDBusConnection::systemBus();
}

QDBusMessage Call(const QDBusConnection& bus, const QString& service, const QString& path,
                  const QString& interface, const QString& method, const QVariantList& args) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(args);
    // Never auto-started: a service that is not running counts as missing.
    message.setAutoStartService(false);
    return bus.call(message, QDBus::Block, kTimeoutMs);
}

QVariant Property(const QDBusConnection& bus, const QString& service, const QString& path,
                  const QString& interface, const QString& name) {
    const QDBusMessage reply =
        Call(bus, service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
             QStringLiteral("Get"), {interface, name});
    if (Failed(reply) || reply.arguments().isEmpty()) return {};
    return qvariant_cast<QDBusVariant>(reply.arguments().front()).variant();
}

bool Failed(const QDBusMessage& reply) {
    return reply.type() != QDBusMessage::ReplyMessage;
}

}  // namespace dbuscall
