// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <optional>

#include "app/PowerSwitch.h"

// Power-off through systemd-logind: the message goes to the logged-in users and the power-off
// is scheduled after the delay, so logind counts down and warns them. A logind without
// scheduling powers off at once. Without a bus or the service, or when it refuses, nothing
// happens.
class LogindPowerSwitch : public PowerSwitch {
  public:
    // On the system bus, reached only when a power-off is asked for.
    LogindPowerSwitch() = default;
    // On another bus: a private one in tests.
    explicit LogindPowerSwitch(QDBusConnection bus);

    int PowerOff(const std::string& message, int delaySeconds) override;

  private:
    std::optional<QDBusConnection> m_bus;
};
