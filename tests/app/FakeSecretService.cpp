// SPDX-License-Identifier: MIT
#include "app/FakeSecretService.h"

#include <filesystem>

#include "support/SystemPython.h"
#include "support/TestFiles.h"

namespace guitest {

namespace {

constexpr int kStartMs = 10000;

std::string ServiceScript() {
    return (std::filesystem::path(__FILE__).parent_path() / "fake_secret_service.py").string();
}

}  // namespace

FakeSecretService::FakeSecretService(const PrivateBus& bus) {
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QString::fromStdString(testsupport::SystemPython()),
                    {QString::fromStdString(ServiceScript()), bus.Address(),
                     QString::fromStdString(m_dir / "items.json")});
    if (!m_process.waitForStarted(kStartMs)) return;
    while (!m_process.canReadLine() && m_process.waitForReadyRead(kStartMs)) {
    }
    m_ready = m_process.readLine().trimmed() == "ready";
}

FakeSecretService::~FakeSecretService() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.terminate();
    if (!m_process.waitForFinished(kStartMs)) {
        m_process.kill();
        m_process.waitForFinished(kStartMs);
    }
}

QString FakeSecretService::Items() const {
    return QString::fromStdString(testsupport::ReadFile(m_dir / "items.json"));
}

}  // namespace guitest
