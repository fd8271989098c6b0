// SPDX-License-Identifier: MIT
// The end of a download against stand-in NetworkManager and logind services on a private
// bus: which calls arrive, in which order, and what the two pieces answer.
#include <gtest/gtest.h>

#include <QAction>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>

#include "app/AppFixture.h"
#include "app/CMainFrame.h"
#include "app/EndOfDownloadActions.h"
#include "app/GuiTestSupport.h"
#include "app/LogindPowerSwitch.h"
#include "app/NetworkManagerLinks.h"
#include "app/PrivateBus.h"
#include "app/Resource.h"
#include "engine/Globals.h"
#include "site/Settings.h"
#include "support/Gate.h"
#include "support/TestHttpServer.h"
#include "views/SiteDocument.h"

namespace {

using guitest::FakeSystemServices;
using guitest::PrivateBus;

QString HungUp(int connection) {
    return QStringLiteral(
               "DeactivateConnection /org/freedesktop/NetworkManager/ActiveConnection/%1")
        .arg(connection);
}

const QString kWallMessage = QStringLiteral("SetWallMessage Download ended. Waiting shut down|1");
const QString kScheduled = QStringLiteral("ScheduleShutdown poweroff 60");

// Dial-up, wired, dial-up.
constexpr const char* kThreeConnections =
    R"({"connections": [{"type": "ppp"}, {"type": "802-3-ethernet"}, {"type": "gsm"}]})";

TEST(DialUpLinks, HangUpAllDeactivatesTheActiveDialUpConnectionsInOrder) {
    PrivateBus bus;
    ASSERT_TRUE(bus.IsRunning());
    const struct {
        const char* config;
        int result;
        QStringList calls;
    } cases[] = {
        {R"({"connections": []})", 1, {}},
        {R"({"connections": [{"type": "ppp"}, {"type": "802-3-ethernet"}, {"type": "gsm"},
             {"type": "802-11-wireless"}, {"type": "cdma"}, {"type": "pppoe"},
             {"type": "bluetooth"}, {"type": "vpn"}]})",
         1,
         {HungUp(1), HungUp(3), HungUp(5), HungUp(6), HungUp(7)}},
        // The second cannot be hung up: the first is, the third stays up.
        {R"({"connections": [{"type": "ppp"}, {"type": "pppoe", "fail": true},
             {"type": "gsm"}]})",
         0,
         {HungUp(1), HungUp(2)}},
        // No NetworkManager on the bus.
        {R"({"network": false})", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        FakeSystemServices services(bus, c.config);
        ASSERT_TRUE(services.IsReady());
        NetworkManagerLinks links(bus.Connection());
        EXPECT_EQ(links.HangUpAll(), c.result);
        EXPECT_EQ(services.Calls(), c.calls);
    }
    // Without a system bus (the tests' one leads nowhere) there is nothing to hang up.
    EXPECT_EQ(NetworkManagerLinks().HangUpAll(), 0);
}

TEST(PowerSwitch, PowerOffTellsTheUsersAndSchedulesTheShutdown) {
    PrivateBus bus;
    ASSERT_TRUE(bus.IsRunning());
    const struct {
        const char* config;
        int result;
        QStringList calls;
    } cases[] = {
        {"{}", 1, {kWallMessage, kScheduled}},
        // Refused: no other way is tried.
        {R"({"refuse_shutdown": true})", 0, {kWallMessage, kScheduled}},
        // A logind that cannot schedule powers off at once, without asking.
        {R"({"no_schedule": true})", 1, {kWallMessage, QStringLiteral("PowerOff 0")}},
        {R"({"login": false})", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        FakeSystemServices services(bus, c.config);
        ASSERT_TRUE(services.IsReady());
        LogindPowerSwitch power(bus.Connection());
        EXPECT_EQ(power.PowerOff(EndOfDownloadActions::kShutDownMessage,
                                 EndOfDownloadActions::kShutDownDelaySeconds),
                  c.result);
        EXPECT_EQ(services.Calls(), c.calls);
    }
    EXPECT_EQ(LogindPowerSwitch().PowerOff("x", 60), 0);
}

using testsupport::Gate;

class EndOfDownload : public guitest::AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(bus.IsRunning());
        ASSERT_TRUE(Start());
        links = std::make_unique<NetworkManagerLinks>(bus.Connection());
        power = std::make_unique<LogindPowerSwitch>(bus.Connection());
        actions = std::make_unique<EndOfDownloadActions>(*links, *power);
        Frame()->SetEndOfDownloadActions([this] { actions->Run(); });
    }
    void TearDown() override {
        AppFixture::TearDown();
        actions.reset();
    }
    bool Running() { return ActiveDocument()->Doc().IsRunning(); }

    PrivateBus bus;
    std::unique_ptr<NetworkManagerLinks> links;
    std::unique_ptr<LogindPowerSwitch> power;
    std::unique_ptr<EndOfDownloadActions> actions;
};

TEST_F(EndOfDownload, EachCombinationOfTheTwoKeys) {
    const struct {
        int disconnect, shutDown;
        QStringList calls;
    } cases[] = {
        {0, 0, {}},
        {1, 0, {HungUp(1), HungUp(3)}},
        {0, 1, {kWallMessage, kScheduled}},
        {1, 1, {HungUp(1), HungUp(3), kWallMessage, kScheduled}},
        {2, 5, {HungUp(1), HungUp(3), kWallMessage, kScheduled}},  // any value but 0 is set
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.disconnect << " " << c.shutDown);
        FakeSystemServices services(bus, kThreeConnections);
        ASSERT_TRUE(services.IsReady());
        WriteSetupInt(setting::DiscAtterDownLoad.key, 0);
        WriteSetupInt(setting::ShutAtterDownLoad.key, 0);
        // The worker waits in its request until the download has been ended, in a window of
        // its own: the last one's list is done.
        Trigger(res::ID_FILE_NEW);
        testsupport::TestHttpServer server;
        Gate gate;
        server.ServeWith("/held.html", [&](const testsupport::Request&) {
            gate.opened.wait();
            return testsupport::Response{.body = "<html>late</html>"};
        });
        Frame()->SetAddressText(server.url("/held.html"));
        Trigger(res::ID_SITE_DOWNLOAD);
        ASSERT_TRUE(Running());
        // Read when the download ends, not when it starts.
        WriteSetupInt(setting::DiscAtterDownLoad.key, c.disconnect);
        WriteSetupInt(setting::ShutAtterDownLoad.key, c.shutDown);
        Frame()->EndOfDownload();
        EXPECT_FALSE(Running());
        EXPECT_FALSE(Frame()->StatsTimerRunning());
        gate.Open();
        EXPECT_TRUE(guitest::WaitUntil([&] { return !actions->WaitingForWorkers(); }));
        ASSERT_TRUE(guitest::WaitUntil([] { return LiveWorkerCount.load() == 0; }));
        guitest::ProcessEvents();
        EXPECT_EQ(services.Calls(), c.calls);
    }
}

TEST_F(EndOfDownload, PowerOffWaitsForTheLastWorkerWhileTheWindowGoesOn) {
    FakeSystemServices services(bus, kThreeConnections);
    ASSERT_TRUE(services.IsReady());
    testsupport::TestHttpServer server;
    Gate gate;
    std::atomic<bool> asked{false};
    server.ServeWith("/big.bin", [&](const testsupport::Request&) {
        asked = true;
        gate.opened.wait();
        return testsupport::Response{.body = std::string(100000, 'x'),
                                     .contentType = "application/octet-stream"};
    });
    WriteSetupInt(setting::DiscAtterDownLoad.key, 1);
    WriteSetupInt(setting::ShutAtterDownLoad.key, 1);
    Frame()->SetAddressText(server.url("/big.bin"));
    Trigger(res::ID_SITE_DOWNLOAD);
    ASSERT_TRUE(guitest::WaitUntil([&] { return asked.load(); }));

    Frame()->EndOfDownload();
    // Stopped and hung up at once; the worker still finishes its element.
    EXPECT_FALSE(Running());
    EXPECT_GT(LiveWorkerCount.load(), 0);
    EXPECT_TRUE(actions->WaitingForWorkers());
    EXPECT_EQ(services.Calls(), (QStringList{HungUp(1), HungUp(3)}));
    // The window keeps answering meanwhile, and no power-off goes out.
    Trigger(res::ID_FILE_NEW);
    EXPECT_EQ(DocumentCount(), 2);
    EXPECT_FALSE(guitest::WaitUntil([&] { return services.Calls().size() > 2; },
                                    std::chrono::milliseconds(300)));

    gate.Open();
    ASSERT_TRUE(guitest::WaitUntil([&] { return services.Calls().size() >= 4; }));
    EXPECT_EQ(LiveWorkerCount.load(), 0);
    EXPECT_EQ(services.Calls(), (QStringList{HungUp(1), HungUp(3), kWallMessage, kScheduled}));
    EXPECT_FALSE(actions->WaitingForWorkers());
}

TEST_F(EndOfDownload, ADownloadStartedDuringTheWaitCancelsThePowerOff) {
    FakeSystemServices services(bus, kThreeConnections);
    ASSERT_TRUE(services.IsReady());
    testsupport::TestHttpServer server;
    Gate gate;
    std::atomic<bool> asked{false};
    server.ServeWith("/big.bin", [&](const testsupport::Request&) {
        asked = true;
        gate.opened.wait();
        return testsupport::Response{.body = "x", .contentType = "application/octet-stream"};
    });
    WriteSetupInt(setting::ShutAtterDownLoad.key, 1);
    Frame()->SetAddressText(server.url("/big.bin"));
    Trigger(res::ID_SITE_DOWNLOAD);
    ASSERT_TRUE(guitest::WaitUntil([&] { return asked.load(); }));
    Frame()->EndOfDownload();
    ASSERT_TRUE(actions->WaitingForWorkers());

    Trigger(res::ID_FILE_NEW);
    Frame()->SetAddressText(server.url("/big.bin"));
    Trigger(res::ID_SITE_DOWNLOAD);
    EXPECT_TRUE(guitest::WaitUntil([&] { return !actions->WaitingForWorkers(); }));
    gate.Open();
    Trigger(res::ID_SITE_DOWNLOAD);
    ASSERT_TRUE(guitest::WaitUntil([] { return LiveWorkerCount.load() == 0; }));
    guitest::ProcessEvents();
    EXPECT_EQ(services.Calls(), QStringList{});
}

}  // namespace
