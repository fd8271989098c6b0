// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>

// Blocking method calls to a system service, bounded in time so that a hung service cannot
// hold the window for long.
namespace dbuscall {

inline constexpr int kTimeoutMs = 5000;

// The bus given, else the system bus, connected at this first use.
QDBusConnection BusOrSystem(const std::optional<QDBusConnection>& given);

QDBusMessage Call(const QDBusConnection& bus, const QString& service, const QString& path,
                  const QString& interface, const QString& method, const QVariantList& args = {});

// The value of a property through org.freedesktop.DBus.Properties.Get; an invalid QVariant
// when the call failed.
QVariant Property(const QDBusConnection& bus, const QString& service, const QString& path,
                  const QString& interface, const QString& name);

bool Failed(const QDBusMessage& reply);

}  // namespace dbuscall
