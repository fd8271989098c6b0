// SPDX-License-Identifier: MIT
// The core's renderer client against stand-in renderers: small shell programs that speak the
// line protocol as a script tells them, so that the restarts and the cut-offs can be driven
// without a browser engine.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/RenderClient.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

class RenderClientTest : public ::testing::Test {
  protected:
    // body runs for each LOAD line with $id and $address set; every start appends a line
    // to the file "starts", and every COOKIE line its address and value to "cookies".
    RenderClient::Options Renderer(const std::string& body) {
        const std::string program = dir / "renderer.sh";
        WriteFile(
            program,
            "#!/bin/sh\necho start >> " + dir.path() +
                "starts\necho 'READY 2'\n"
                "while read -r verb id mode seconds address; do\n"
                "  [ \"$verb\" = QUIT ] && exit 0\n"
                "  [ \"$verb\" = COOKIE ] && echo \"$id $mode $seconds${address:+ $address}\" >> " +
                dir.path() +
                "cookies\n"
                "  [ \"$verb\" = LOAD ] || continue\n" +
                body + "\ndone\n");
        ::chmod(program.c_str(), 0755);
        RenderClient::Options options;
        options.program = program;
        options.pages = 2;
        options.seconds = 1;
        return options;
    }

    int Starts() const {
        const std::string text = ReadFile(dir / "starts");
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }

    TempDir dir;
};

TEST_F(RenderClientTest, GathersWhatThePageFoundAndItsDocument) {
    RenderClient client(
        Renderer("echo \"FOUND $id request $address/a.js\"; echo \"FOUND $id route $address/r1\";"
                 "printf 'DOM %s 5\\n<p>x\\n\\nDONE %s quiet\\n' \"$id\" \"$id\""));
    // Two workers at once share the one renderer.
    RenderClient::Result first, second;
    std::thread other([&] { second = client.Render("http://h/two", 2); });
    first = client.Render("http://h/one", 2);
    other.join();
    for (const auto& [result, page] :
         {std::pair{&first, std::string("http://h/one")}, {&second, "http://h/two"}}) {
        EXPECT_TRUE(result->rendered);
        EXPECT_FALSE(result->cut);
        ASSERT_EQ(result->found.size(), 2u);
        EXPECT_EQ(result->found[0].kind, "request");
        EXPECT_EQ(result->found[0].address, page + "/a.js");
        EXPECT_EQ(result->found[1].kind, "route");
        ASSERT_TRUE(result->document);
        EXPECT_EQ(*result->document, "<p>x\n");
    }
    EXPECT_EQ(Starts(), 1);
    EXPECT_EQ(client.StopMessage(), "");
}

TEST_F(RenderClientTest, TheEndOfAPageSaysHowItWasRendered) {
    // The last part of the address is the end the stand-in answers.
    RenderClient client(
        Renderer("case $address in\n"
                 "  */failed) echo \"DONE $id failed the page did not load\" ;;\n"
                 "  *) echo \"DONE $id ${address##*/}\" ;;\n"
                 "esac"));
    const struct {
        const char* end;
        bool cut, failed;
    } cases[] = {{"quiet", false, false}, {"cut", true, false}, {"failed", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        const RenderClient::Result result = client.Render(std::string("http://h/") + c.end, 1);
        EXPECT_TRUE(result.rendered);
        EXPECT_EQ(result.cut, c.cut);
        EXPECT_EQ(result.failed, c.failed);
    }
    EXPECT_EQ(Starts(), 1);
}

TEST_F(RenderClientTest, ARendererThatDiesOrHangsIsStartedAgainOnceAPage) {
    struct Case {
        const char* name;
        const char* body;
    };
    const Case cases[] = {
        {"dies", "exit 1"},
        {"hangs", "exec sleep 30"},
        {"garbles", "echo 'FOUND x'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove((dir / "starts").c_str());
        RenderClient::Options options = Renderer(c.body);
        options.answerGrace = std::chrono::milliseconds(200);
        RenderClient client(options);
        const RenderClient::Result result = client.Render("http://h/page", 1);
        EXPECT_FALSE(result.rendered);
        EXPECT_EQ(Starts(), 2);
        EXPECT_EQ(client.StopMessage(),
                  "Rendering stopped: the renderer ended twice while rendering http://h/page; "
                  "the copy goes on without it");
        // Stopped: later pages are not tried.
        EXPECT_FALSE(client.Render("http://h/next", 1).rendered);
        EXPECT_EQ(Starts(), 2);
    }
}

// Each cookie goes once to a renderer, before the first page that may need it, and again to
// a renderer started after the first one died.
TEST_F(RenderClientTest, HandsEachRendererTheCookiesOfTheDownload) {
    std::mutex storeMutex;
    std::string store = "h\tFALSE\t/\tFALSE\t0\ta\t1\n";
    RenderClient::Options options =
        Renderer("if [ \"$address\" = http://h/dies ] && [ ! -e " + dir.path() +
                 "died ]; then touch " + dir.path() + "died; exit 1; fi; echo \"DONE $id quiet\"");
    options.cookies = [&] {
        std::lock_guard lock(storeMutex);
        return store;
    };
    RenderClient client(options);
    EXPECT_TRUE(client.Render("http://h/one", 1).rendered);
    EXPECT_TRUE(client.Render("http://h/two", 1).rendered);
    EXPECT_EQ(ReadFile(dir / "cookies"), "http://h/ a=1; Path=/\n");
    {
        std::lock_guard lock(storeMutex);
        store += "h\tFALSE\t/\tFALSE\t0\tb\t2\n";
    }
    EXPECT_TRUE(client.Render("http://h/dies", 1).rendered);
    EXPECT_EQ(Starts(), 2);
    EXPECT_EQ(ReadFile(dir / "cookies"),
              "http://h/ a=1; Path=/\nhttp://h/ b=2; Path=/\n"
              "http://h/ a=1; Path=/\nhttp://h/ b=2; Path=/\n");
}

TEST_F(RenderClientTest, AMissingProgramStopsRenderingWithAMessage) {
    RenderClient::Options options;
    options.program = dir / "no-such-renderer";
    RenderClient client(options);
    EXPECT_FALSE(client.Render("http://h/page", 1).rendered);
    EXPECT_NE(client.StopMessage().find("could not be started"), std::string::npos)
        << client.StopMessage();
}

TEST_F(RenderClientTest, AnAddressTheProtocolCannotCarryIsNotSent) {
    RenderClient client(Renderer("echo \"DONE $id quiet\""));
    EXPECT_FALSE(client.Render("http://h/a b", 1).rendered);
    EXPECT_TRUE(client.Render("http://h/a%20b", 1).rendered);
}

}  // namespace
