// SPDX-License-Identifier: MIT
// Compressed answers: asked for as the settings say, stored decoded byte for byte, not whole
// when the compressed stream is cut or damaged, and counted as the bytes that came.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "engine/Globals.h"
#include "engine/MyParser.h"
#include "support/Compress.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/TestHttpServer.h"

namespace {

using testsupport::Compressed;
using testsupport::Hostile;
using testsupport::Response;
using testsupport::TestHttpServer;

// Text that compresses well, with every byte value in it so decoding must be exact.
std::string Body() {
    std::string body;
    for (int i = 0; i < 3000; ++i) body += "<p>line " + std::to_string(i % 97) + "</p>\n";
    for (int c = 0; c < 256; ++c) body += static_cast<char>(c);
    return body;
}

class CompressedAnswer : public ::testing::Test {
  protected:
    CompressedAnswer() {
        SessionTimeOut = 1000;
        SessionDelay = 0;
        SessionRetries = 1;
        parser.m_pBytes = &bytes;
    }
    ~CompressedAnswer() override {
        parser.CloseAll();
        SessionTimeOut = 0;
        SessionDelay = 0;
        SessionRetries = 0;
    }

    TransferOutcome Get(const std::string& path, bool askCompressed) {
        parser.CloseAll();
        parser.m_Limits.compression = askCompressed;
        bytes = 0;
        server.ClearRequests();
        return parser.HttpGet(server.url(path), dir / "stored");
    }

    testsupport::TempDir dir;
    TestHttpServer server;
    std::atomic<std::int64_t> bytes{0};
    MyParser parser;
    const std::string body = Body();
};

TEST_F(CompressedAnswer, RequestAsksForCompressionOnlyWhenTheSettingSaysSo) {
    server.Serve("/p.html", {.body = "p"});
    Get("/p.html", true);
    ASSERT_EQ(server.Requests().size(), 1u);
    std::string accepted = "gzip";
    if (Compressed("br", "x")) accepted += ", br";
    if (Compressed("zstd", "x")) accepted += ", zstd";
    EXPECT_EQ(server.Requests()[0].Header("Accept-Encoding"), accepted);
    Get("/p.html", false);
    EXPECT_FALSE(server.Requests()[0].HasHeader("Accept-Encoding"));
}

TEST_F(CompressedAnswer, WholeBodiesAreStoredDecodedAndCountedAsSent) {
    for (const char* encoding : {"gzip", "br", "zstd"}) {
        const std::optional<std::string> packed = Compressed(encoding, body);
        if (!packed) {
            std::printf("%s: not in this build\n", encoding);
            continue;
        }
        ASSERT_LT(packed->size() * 4, body.size());
        for (const bool chunked : {false, true}) {
            for (const bool asked : {true, false}) {
                SCOPED_TRACE(std::string(encoding) + (chunked ? " chunked" : " length") +
                             (asked ? " asked" : " unasked"));
                server.Serve("/p.html", {.body = *packed,
                                         .headers = {{"Content-Encoding", encoding}},
                                         .chunked = chunked});
                const TransferOutcome outcome = Get("/p.html", asked);
                EXPECT_TRUE(outcome.Whole());
                EXPECT_EQ(testsupport::ReadFile(dir / "stored"), body);
                EXPECT_EQ(bytes.load(), static_cast<std::int64_t>(packed->size()));
            }
        }
    }
}

TEST_F(CompressedAnswer, CutOrDamagedBodiesAreNotWhole) {
    for (const char* encoding : {"gzip", "br", "zstd"}) {
        const std::optional<std::string> packed = Compressed(encoding, body);
        if (!packed) continue;
        std::string damaged = *packed;
        damaged[damaged.size() / 2] ^= 0x5a;
        const std::string half = packed->substr(0, packed->size() / 2);
        const std::string lastByteMissing = packed->substr(0, packed->size() - 1);
        const struct {
            const char* name;
            Response response;
        } cases[] = {
            {"cut, no length", {.body = half, .omitContentLength = true}},
            {"last byte missing, no length", {.body = lastByteMissing, .omitContentLength = true}},
            {"cut, chunked", {.body = half, .chunked = true}},
            {"cut below its length", {.body = *packed, .hostile = Hostile::CloseMidBody}},
            {"damaged", {.body = damaged}},
            {"bytes after its end", {.body = *packed + *packed + "garbage"}},
        };
        for (const auto& c : cases) {
            // A zstd frame made without its optional checksum cannot show a changed byte.
            if (std::string(encoding) == "zstd" && std::string(c.name) == "damaged") continue;
            SCOPED_TRACE(std::string(encoding) + ": " + c.name);
            Response response = c.response;
            response.headers.push_back({"Content-Encoding", encoding});
            server.Serve("/p.html", response);
            const TransferOutcome outcome = Get("/p.html", true);
            EXPECT_FALSE(outcome.Whole());
            EXPECT_NE(outcome.remoteError, 0);
        }
    }
}

}  // namespace
