// SPDX-License-Identifier: MIT
#pragma once

#include <QProcess>
#include <QString>

#include "app/PrivateBus.h"
#include "support/TempDir.h"

namespace guitest {

// A stand-in Secret Service (tests/app/fake_secret_service.py) on a private bus.
class FakeSecretService {
  public:
    explicit FakeSecretService(const PrivateBus& bus);
    ~FakeSecretService();
    FakeSecretService(const FakeSecretService&) = delete;
    FakeSecretService& operator=(const FakeSecretService&) = delete;

    bool IsReady() const { return m_ready; }
    // The items the service keeps, as JSON: [{"label", "attributes", "secret"}, ...].
    QString Items() const;

  private:
    testsupport::TempDir m_dir;
    QProcess m_process;
    bool m_ready = false;
};

}  // namespace guitest
