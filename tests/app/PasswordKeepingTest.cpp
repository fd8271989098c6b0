// SPDX-License-Identifier: MIT
// Passwords in the desktop program: asked in a dialog when a server answers 401, kept in the
// Secret Service under the server's name when "Remember" is ticked, and taken from there
// without asking the next time. The service is a stand-in on a private session bus, so no
// test reaches a real keyring.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <filesystem>
#include <memory>
#include <string>

#include "app/AppFixture.h"
#include "app/CMainFrame.h"
#include "app/FakeSecretService.h"
#include "app/GuiTestSupport.h"
#include "app/PrivateBus.h"
#include "app/Resource.h"
#include "app/SecretStore.h"
#include "support/LoginSite.h"
#include "support/TestFiles.h"
#include "support/TestHttpServer.h"

namespace {

using testsupport::LoginSite;

QJsonArray ItemsOf(const guitest::FakeSecretService& service) {
    return QJsonDocument::fromJson(service.Items().toUtf8()).array();
}

class PasswordKeeping : public guitest::AppFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(bus.IsRunning());
        // Before anything can reach a session bus: libsecret keeps the first one it finds for
        // the life of the process, so each of these tests needs a process of its own, as ctest
        // gives it.
        m_savedAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().toUtf8());
        service = std::make_unique<guitest::FakeSecretService>(bus);
        ASSERT_TRUE(service->IsReady());
        AppFixture::SetUp();
        LoginSite::ServePasswords(server);
    }
    void TearDown() override {
        AppFixture::TearDown();
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_savedAddress);
    }

    guitest::PrivateBus bus;
    std::unique_ptr<guitest::FakeSecretService> service;
    testsupport::TestHttpServer server;

  private:
    QByteArray m_savedAddress;
};

TEST_F(PasswordKeeping, EntriesAreNamedAfterTheirServerAndFoundByIt) {
    ASSERT_TRUE(secret_store::Available());
    ASSERT_EQ(secret_store::Remember({"h.example", 8080, "ann", "pw one"}), "");
    ASSERT_EQ(secret_store::Remember({"h.example", 8080, "bob", "pw two"}), "");  // replaces
    const QJsonArray items = ItemsOf(*service);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]["label"].toString(), "Trawlix: h.example:8080");
    EXPECT_EQ(items[0]["secret"].toString(), "pw two");
    EXPECT_EQ(items[0]["attributes"]["user"].toString(), "bob");

    const auto kept = secret_store::Recall("h.example", 8080);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->user, "bob");
    EXPECT_EQ(kept->password, "pw two");
    EXPECT_FALSE(secret_store::Recall("h.example", 8081).has_value());
    EXPECT_FALSE(secret_store::Recall("other.example", 8080).has_value());
    EXPECT_TRUE(secret_store::Forget("h.example", 8080));
    EXPECT_FALSE(secret_store::Recall("h.example", 8080).has_value());
}

TEST_F(PasswordKeeping, A401AsksOnceAndRememberKeepsTheAnswerForTheNextDownload) {
    ASSERT_TRUE(Start());
    const std::string start = server.url("/basic/index.html");
    guitest::ModalAnswerer answerer([](QWidget* modal) {
        auto* dialog = qobject_cast<QDialog*>(modal);
        auto* user = modal->findChild<QLineEdit*>("user");
        auto* password = modal->findChild<QLineEdit*>("password");
        auto* remember = modal->findChild<QCheckBox*>("remember");
        if (!dialog || !user || !password || !remember) {
            if (dialog) dialog->reject();
            return;
        }
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        user->setText(LoginSite::kUser);
        password->setText(LoginSite::kPassword);
        remember->setChecked(true);
        dialog->accept();
    });
    Frame()->SetAddressText(start);
    Trigger(res::ID_SITE_DOWNLOAD);
    const std::string host = server.host() + "/basic/";
    ASSERT_TRUE(guitest::WaitUntil([&] {
        return testsupport::ListFiles(DownloadFolder()).size() == 2;
    })) << answerer.Count();
    EXPECT_EQ(testsupport::ListFiles(DownloadFolder()),
              (std::vector<std::string>{host + "a.html", host + "index.html"}));
    EXPECT_EQ(answerer.Count(), 1) << answerer.Titles().join(" | ").toStdString() << " / "
                                   << answerer.Texts().join(" | ").toStdString();
    const QJsonArray items = ItemsOf(*service);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]["label"].toString(), QString::fromStdString("Trawlix: " + server.host()));
    EXPECT_EQ(items[0]["secret"].toString(), LoginSite::kPassword);
    Trigger(res::ID_SITE_DOWNLOAD);

    // A new document meets the 401 again: the kept entry answers it, nobody is asked.
    std::filesystem::remove_all(DownloadFolder());
    Trigger(res::ID_FILE_NEW);
    Frame()->SetAddressText(start);
    Trigger(res::ID_SITE_DOWNLOAD);
    ASSERT_TRUE(
        guitest::WaitUntil([&] { return testsupport::ListFiles(DownloadFolder()).size() == 2; }));
    EXPECT_EQ(answerer.Count(), 1);
    Trigger(res::ID_SITE_DOWNLOAD);
    // Nothing of ours holds the password in a file.
    for (const std::string& file : testsupport::ListFiles(dir.path()))
        EXPECT_EQ(testsupport::ReadFile(dir / file).find(LoginSite::kPassword), std::string::npos)
            << file;
}

}  // namespace
