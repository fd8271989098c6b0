// SPDX-License-Identifier: MIT
// Servers that answer too slowly: headers that never complete within the connect time-out,
// bodies below the least rate kept going, and the waiting a worker shows meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/DownloadEvents.h"
#include "engine/MySession.h"
#include "engine/SlowServerWatch.h"
#include "engine/StatusText.h"
#include "support/RefusingPort.h"
#include "support/TestHttpServer.h"

using testsupport::Hostile;
using testsupport::Response;
using testsupport::TestHttpServer;
using namespace std::chrono_literals;

namespace {

class WaitingLog : public DownloadEvents {
  public:
    void SessionStatus(const std::string& text) override { texts.push_back(text); }
    void ThreadWaiting(int worker, bool waiting) override { changes.emplace_back(worker, waiting); }
    std::vector<std::string> texts;
    std::vector<std::pair<int, bool>> changes;
};

struct Outcome {
    int error = 0;  // the InternetException's number, 0 when the answer ended normally
    int status = 0;
    std::string body;
    std::chrono::milliseconds took{};
};

constexpr int kWorker = 4;

// GET object from server on a fresh session with the connect time-out and the limits given.
Outcome Fetch(const std::string& server, const std::string& object, std::uint32_t timeOutMs,
              const TransferLimits& limits = {}, DownloadEvents* events = nullptr) {
    MySession session("Trawlix (Windows)", kWorker);
    session.SetOption(kOptionConnectTimeout, timeOutMs);
    session.SetOption(kOptionConnectRetries, 1);
    session.EnableStatusCallback(true);
    session.m_pStatus = events;
    session.m_pProgress = events;
    Outcome outcome;
    const auto start = std::chrono::steady_clock::now();
    try {
        std::unique_ptr<HttpConnection> connection(session.GetHttpConnection(server));
        connection->SetTransferLimits(limits);
        std::unique_ptr<HttpFile> file(connection->OpenRequest("GET", object, nullptr, kWorker));
        file->SendRequest();
        outcome.status = file->QueryInfoStatusCode();
        char block[4095];
        while (const int n = file->Read(block, sizeof block)) outcome.body.append(block, n);
    } catch (const InternetException& e) {
        outcome.error = e.m_dwError;
    }
    outcome.took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    return outcome;
}

Response Slow(Hostile mode, std::chrono::milliseconds interval,
              std::string body = "<html>x</html>") {
    Response response;
    response.hostile = mode;
    response.trickleInterval = interval;
    response.body = std::move(body);
    return response;
}

// Each row is a real-time transfer of its own, so that ctest runs the rows side by side.
struct SlowHead {
    std::string name;
    Response response;  // Hostile::Silent with no path: a port that takes the connection only
    bool timesOut;      // else libcurl refuses the flood of interim headers sooner
};

std::vector<SlowHead> SlowHeads() {
    Response processing = Slow(Hostile::Interim, 100ms);
    processing.interimStatus = 102;
    Response padded = Slow(Hostile::TrickleHead, 50ms);
    padded.headers = {{"X-Pad", std::string(100, 'p')}};  // some 10 s of headers
    return {
        {"NeverRead", {}, true},
        {"Silent", Slow(Hostile::Silent, 0ms), true},
        {"Head", padded, true},
        {"StatusLine", Slow(Hostile::EndlessStatusLine, 100ms), true},
        {"Continue", Slow(Hostile::Interim, 0ms), false},  // 100 Continue as fast as they go
        {"Processing", processing, true},
    };
}

void PrintTo(const SlowHead& row, std::ostream* out) {
    *out << row.name;
}

class SlowHeadTest : public ::testing::TestWithParam<SlowHead> {};

TEST_P(SlowHeadTest, HeadersThatDoNotArriveWithinTheTimeOutFailTheRequest) {
    const SlowHead& row = GetParam();
    Outcome outcome;
    if (row.name == "NeverRead") {
        testsupport::SilentPort neverReads;
        outcome = Fetch(neverReads.host(), "/x", 900);
    } else {
        TestHttpServer server;
        server.Serve("/slow", row.response);
        outcome = Fetch(server.host(), "/slow", 900);
    }
    EXPECT_LT(outcome.took, 5s);  // far below what the server would take
    if (row.timesOut) {
        EXPECT_EQ(outcome.error, kErrorInternetTimeout);
        EXPECT_GE(outcome.took, 800ms);
    } else {
        EXPECT_NE(outcome.error, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SlowHeadTest, ::testing::ValuesIn(SlowHeads()),
                         [](const auto& row) { return row.param.name; });

TEST(SlowServerTest, HeadersThatTrickleInWithinTheTimeOutAreAnAnswer) {
    TestHttpServer server;
    server.Serve("/quick-head", Slow(Hostile::TrickleHead, 1ms, "whole"));
    const Outcome quick = Fetch(server.host(), "/quick-head", 3000);
    EXPECT_EQ(quick.error, 0);
    EXPECT_EQ(quick.status, 200);
    EXPECT_EQ(quick.body, "whole");
}

const std::string kDripBody(500, 't');  // 5 s at 100 bytes a second

struct Drip {
    std::string name;
    Response response;
};

void PrintTo(const Drip& row, std::ostream* out) {
    *out << row.name;
}

std::vector<Drip> SlowBodies() {
    std::vector<Drip> rows;
    for (auto& [name, response] : testsupport::Drips(kDripBody, 10ms)) {
        std::string plain;
        for (char c : name)
            if (std::isalnum(static_cast<unsigned char>(c))) plain += c;
        rows.push_back({plain, response});
    }
    return rows;
}

class SlowBodyTest : public ::testing::TestWithParam<Drip> {};

TEST_P(SlowBodyTest, ABodySlowerThanTheLeastRateFails) {
    TestHttpServer server;
    server.Serve("/drip", GetParam().response);
    const Outcome outcome = Fetch(server.host(), "/drip", 900, {.minBytesPerSecond = 256});
    EXPECT_EQ(outcome.error, kErrorInternetTimeout);
    EXPECT_LT(outcome.took, 4s);
    EXPECT_LT(outcome.body.size(), kDripBody.size());
    EXPECT_EQ(outcome.body, std::string(outcome.body.size(), 't'));
}

INSTANTIATE_TEST_SUITE_P(Drips, SlowBodyTest, ::testing::ValuesIn(SlowBodies()),
                         [](const auto& row) { return row.param.name; });

TEST(SlowServerTest, ALeastRateOfZeroKeepsTheRuleOfOneByteASecond) {
    TestHttpServer server;
    server.Serve("/length", testsupport::Drips(kDripBody, 10ms).front().second);
    const Outcome whole = Fetch(server.host(), "/length", 900, {.minBytesPerSecond = 0});
    EXPECT_EQ(whole.error, 0);
    EXPECT_EQ(whole.body, kDripBody);
}

TEST(SlowServerTest, AWorkerWaitingOnASlowServerIsShown) {
    TestHttpServer server;
    server.Serve("/slow.bin", Slow(Hostile::Trickle, 40ms, std::string(1000, 's')));
    WaitingLog log;
    // Three seconds of low speed end the transfer; the waiting shows after one.
    const Outcome outcome =
        Fetch(server.host(), "/slow.bin", 3000, {.minBytesPerSecond = 256}, &log);
    EXPECT_EQ(outcome.error, kErrorInternetTimeout);
    EXPECT_EQ(log.changes, (std::vector<std::pair<int, bool>>{{kWorker, true}}));
    const std::string text = "Waiting on a slow server (" + server.host() + "/slow.bin)...";
    EXPECT_EQ(std::count(log.texts.begin(), log.texts.end(), text), 1)
        << testing::PrintToString(log.texts);
}

TEST(SlowServerTest, WatchSeesWholeSecondsBelowTheLeastRate) {
    using Clock = SlowServerWatch::Clock;
    struct Step {
        std::chrono::milliseconds at;
        std::size_t bytes;  // counted before the check at that time
        int status;
    };
    const struct {
        long lowSpeedSeconds;
        std::vector<Step> steps;
    } cases[] = {
        // Three slow seconds show the waiting once; a second at the rate ends it.
        {30,
         {{1000ms, 10, 0},
          {2000ms, 255, 0},
          {3000ms, 0, kStatusWaitingOnServer},
          {4000ms, 0, 0},
          {4500ms, 1000, 0},
          {5000ms, 0, kStatusServerAnswering},
          {6000ms, 0, 0}}},
        // A fast second in between starts the count again.
        {30, {{1000ms, 0, 0}, {2000ms, 0, 0}, {3000ms, 256, 0}, {4000ms, 0, 0}, {5000ms, 0, 0}}},
        // Checks within a second judge nothing; a gap of two seconds or more (the reader
        // held the transfer) is no evidence either.
        {30, {{400ms, 0, 0}, {900ms, 0, 0}, {3000ms, 0, 0}, {6000ms, 0, 0}, {9000ms, 0, 0}}},
        // A short low-speed time shows the waiting sooner.
        {2, {{1000ms, 0, kStatusWaitingOnServer}, {2000ms, 0, 0}}},
    };
    const Clock::time_point start{};
    for (const auto& c : cases) {
        SlowServerWatch watch;
        watch.Start(256, c.lowSpeedSeconds, start);
        for (const Step& step : c.steps) {
            watch.Count(step.bytes);
            EXPECT_EQ(watch.Check(start + step.at), step.status) << step.at.count() << " ms";
        }
    }
}

}  // namespace
