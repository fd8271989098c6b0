// SPDX-License-Identifier: MIT
#include "app/PrivateBus.h"

#include <QFile>
#include <atomic>
#include <filesystem>

#include "support/SystemPython.h"
#include "support/TestFiles.h"

namespace guitest {

namespace {

constexpr int kStartMs = 10000;

std::string ServicesScript() {
    return (std::filesystem::path(__FILE__).parent_path() / "fake_system_services.py").string();
}

void EndProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(kStartMs)) {
        process.kill();
        process.waitForFinished(kStartMs);
    }
}

}  // namespace

PrivateBus::PrivateBus() {
    static std::atomic<int> s_count{0};
    m_connectionName = QStringLiteral("private-bus-%1").arg(++s_count);
    const std::string config = m_dir / "bus.conf";
    testsupport::WriteFile(
        config,
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig>\n"
        "  <type>session</type>\n"
        "  <listen>unix:dir=" +
            m_dir.path() +
            "</listen>\n"
            "  <auth>EXTERNAL</auth>\n"
            "  <policy context=\"default\">\n"
            "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
            "    <allow eavesdrop=\"true\"/>\n"
            "    <allow own=\"*\"/>\n"
            "  </policy>\n"
            "</busconfig>\n");
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + QString::fromStdString(config),
                    QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                    QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(kStartMs)) return;
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(kStartMs)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
    QDBusConnection::disconnectFromBus(m_connectionName);
    EndProcess(m_daemon);
}

QDBusConnection PrivateBus::Connection() const {
    return QDBusConnection::connectToBus(m_address, m_connectionName);
}

FakeSystemServices::FakeSystemServices(const PrivateBus& bus, const std::string& config) {
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QString::fromStdString(testsupport::SystemPython()),
                    {QString::fromStdString(ServicesScript()), bus.Address(),
                     QString::fromStdString(config), QString::fromStdString(m_dir / "calls.log")});
    if (!m_process.waitForStarted(kStartMs)) return;
    while (!m_process.canReadLine() && m_process.waitForReadyRead(kStartMs)) {
    }
    m_ready = m_process.readLine().trimmed() == "ready";
}

FakeSystemServices::~FakeSystemServices() {
    EndProcess(m_process);
}

QStringList FakeSystemServices::Calls() const {
    QFile log(QString::fromStdString(m_dir / "calls.log"));
    if (!log.open(QIODevice::ReadOnly)) return {};
    QStringList calls = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    return calls;
}

}  // namespace guitest
