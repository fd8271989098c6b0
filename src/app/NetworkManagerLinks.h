// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <optional>

#include "app/DialUpLinks.h"

// Dial-up connections through NetworkManager: the active connections of the kinds ppp, gsm,
// cdma, pppoe and bluetooth are deactivated. Without a bus or the service nothing happens.
class NetworkManagerLinks : public DialUpLinks {
  public:
    // On the system bus, reached only when a hang-up is asked for.
    NetworkManagerLinks() = default;
    // On another bus: a private one in tests.
    explicit NetworkManagerLinks(QDBusConnection bus);

    int HangUpAll() override;

  private:
    std::optional<QDBusConnection> m_bus;
};
