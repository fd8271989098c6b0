// SPDX-License-Identifier: MIT
// The transfer limits of a connection against answers that never end or barely move.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/InternetSession.h"
#include "support/TestHttpServer.h"

using testsupport::Hostile;
using testsupport::Response;
using testsupport::TestHttpServer;

namespace {

// Reads answers from a local test server and checks where a connection's transfer limits stop
// them. ReadAll drains one answer into an Outcome, which keeps the bytes received next to the
// error number, so a test can tell a cut answer from a whole one and still check what came before
// the cut. The answer and the limit must be in place before the request is sent.
struct Outcome {
    std::string body;
    int error = 0;  // the InternetException's number, 0 when the answer ended normally
};

Outcome ReadAll(HttpConnection& connection, const std::string& object) {
    std::unique_ptr<HttpFile> file(connection.OpenRequest("GET", object));
    file->SendRequest();
    Outcome outcome;
    char block[4095];
    try {
        // Read throws when a limit is hit, so each block is appended at once and the bytes before
        // the error survive.
        for (int n; (n = file->Read(block, sizeof block)) > 0;) outcome.body.append(block, n);
    } catch (const InternetException& e) {
        outcome.error = e.m_dwError;
    }
    file->Close(false);
    return outcome;
}

class TransferLimitsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        session.SetOption(kOptionConnectTimeout, 900);
        connection.reset(session.GetHttpConnection(server.host()));
    }

    // Members are destroyed in reverse order: the connection goes before its session, and the
    // server outlives both.
    TestHttpServer server;
    InternetSession session{"Trawlix (Windows)"};
    std::unique_ptr<HttpConnection> connection;
};

TEST_F(TransferLimitsTest, AnEndlessAnswerIsCutAtTheSizeLimit) {
    Response endless;
    endless.hostile = Hostile::Endless;
    endless.body = std::string(3000, 'e');  // blocks that do not divide the limit
    server.Serve("/endless", endless);
    connection->SetTransferLimits({.maxBodyBytes = 100000});

    const Outcome outcome = ReadAll(*connection, "/endless");
    // 33 blocks make 99000 bytes, so the limit falls 1000 bytes into the 34th; the part below it
    // is still delivered.
    EXPECT_EQ(outcome.body, std::string(100000, 'e'));
    EXPECT_EQ(outcome.error, kErrorInternetConnectionAborted);
}

TEST_F(TransferLimitsTest, AnAnswerAtTheLimitIsWholeAndTheConnectionServesTheNext) {
    server.Serve("/exact", {.body = std::string(5000, 'x')});
    server.Serve("/next", {.body = "next"});
    connection->SetTransferLimits({.maxBodyBytes = 5000});

    EXPECT_EQ(ReadAll(*connection, "/exact").body, std::string(5000, 'x'));
    const Outcome next = ReadAll(*connection, "/next");
    // The limit counts per answer: the two together have 5004 bytes, and this one still ends
    // normally.
    EXPECT_EQ(next.body, "next");
    EXPECT_EQ(next.error, 0);
    EXPECT_EQ(server.ConnectionCount(), 1);
}

TEST_F(TransferLimitsTest, ATrickleIsGivenUpAfterTheTotalTime) {
    // A byte every 20 ms passes the low-speed rule for ever; the whole body would take 200 s.
    Response trickle;
    trickle.hostile = Hostile::Trickle;
    trickle.body = std::string(10000, 't');
    server.Serve("/trickle", trickle);
    connection->SetTransferLimits({.totalTimeoutMs = 1000});

    const Outcome outcome = ReadAll(*connection, "/trickle");
    EXPECT_EQ(outcome.error, kErrorInternetTimeout);
    EXPECT_LT(outcome.body.size(), 10000u);
    // The number of bytes depends on timing, roughly 50 in a second, so the text is compared at
    // its own length.
    EXPECT_EQ(outcome.body, std::string(outcome.body.size(), 't'));
}

TEST_F(TransferLimitsTest, WithoutLimitsALongAnswerIsReadWhole) {
    server.Serve("/long", {.body = std::string(3 << 20, 'l')});
    const Outcome outcome = ReadAll(*connection, "/long");
    EXPECT_EQ(outcome.body.size(), 3u << 20);
    EXPECT_EQ(outcome.error, 0);
}

}  // namespace
