// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>

#include "support/TempDir.h"

namespace guitest {

// A message bus of the test's own: dbus-daemon with a configuration that listens in a
// temporary folder, starts no services and lets every client own any name.
class PrivateBus {
  public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool IsRunning() const { return !m_address.isEmpty(); }
    const QString& Address() const { return m_address; }
    // A client connection of the test's process, closed with the bus.
    QDBusConnection Connection() const;

  private:
    testsupport::TempDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QString m_connectionName;
};

// Stand-in NetworkManager and logind (tests/app/fake_system_services.py) on a private bus.
// config is the JSON the script takes: which services run, the active connections and their
// types, which of them cannot be hung up, whether logind refuses or lacks scheduling.
class FakeSystemServices {
  public:
    FakeSystemServices(const PrivateBus& bus, const std::string& config);
    ~FakeSystemServices();
    FakeSystemServices(const FakeSystemServices&) = delete;
    FakeSystemServices& operator=(const FakeSystemServices&) = delete;

    bool IsReady() const { return m_ready; }
    // The calls that arrived, one line each, in order ("DeactivateConnection /org/...").
    QStringList Calls() const;

  private:
    testsupport::TempDir m_dir;
    QProcess m_process;
    bool m_ready = false;
};

}  // namespace guitest
