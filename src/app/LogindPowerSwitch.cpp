// SPDX-License-Identifier: MIT
#include "app/LogindPowerSwitch.h"

#include <QDBusError>
#include <chrono>

#include "app/DbusCall.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

}  // namespace

LogindPowerSwitch::LogindPowerSwitch(QDBusConnection bus) : m_bus(std::move(bus)) {}

int LogindPowerSwitch::PowerOff(const std::string& message, int delaySeconds) {
    const QDBusConnection bus = dbuscall::BusOrSystem(m_bus);
    if (!bus.isConnected()) return 0;
    // Without the right to set the message the power-off still goes ahead, with logind's own.
    dbuscall::Call(bus, kService, kPath, kManager, QStringLiteral("SetWallMessage"),
                   {QString::fromStdString(message), true});

    const auto when = std::chrono::system_clock::now() + std::chrono::seconds(delaySeconds);
    const auto usec =
        std::chrono::duration_cast<std::chrono::microseconds>(when.time_since_epoch()).count();
    const QDBusMessage scheduled = dbuscall::Call(
        bus, kService, kPath, kManager, QStringLiteral("ScheduleShutdown"),
        {QStringLiteral("poweroff"), QVariant::fromValue(static_cast<qulonglong>(usec))});
    if (!dbuscall::Failed(scheduled)) return 1;
    if (QDBusError(scheduled).type() != QDBusError::UnknownMethod) return 0;

    // Not offered by this logind: power off now, without asking the user.
    const QDBusMessage now =
        dbuscall::Call(bus, kService, kPath, kManager, QStringLiteral("PowerOff"), {false});
    return dbuscall::Failed(now) ? 0 : 1;
}
