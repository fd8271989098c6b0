// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DownloadEvents.h"
#include "engine/MySession.h"
#include "engine/StatusText.h"

namespace {

TEST(StatusTextTest, GivesTheTextOfEveryStatus) {
    const struct {
        int status;
        std::string text;
    } cases[] = {
        {10, "resolving name for host (/a.html)"},
        {11, "resolved name for 10.0.0.1 (/a.html)!"},
        {20, "Connecting to server (host/b.html)..."},
        {21, "Connected to server (host/b.html)!"},
        {30, "Sending request for /a.html..."},
        {31, "Request sent for /a.html"},
        {40, "Receiving response..."},
        {41, "Response received!"},
        {50, "Closing Connection..."},
        {51, "Connection close!"},
        {60, "Connection created!"},
        {70, "Closing Connection..."},
        {100, "request complete"},
        {110, "Redirected to URL"},
        {200, "Busy "},
        // This layer's own: a transfer waiting on a slow server, and moving again.
        {1000, "Waiting on a slow server (host)..."},
        {1001, "Receiving response..."},
        {42, "Unknown status: 42"},
        {0, "Unknown status: 0"},
    };
    for (const auto& c : cases) {
        const std::string info = c.status == 11 ? "10.0.0.1" : "host";
        EXPECT_EQ(StatusText(c.status, info, "host/b.html", "/a.html"), c.text) << c.status;
    }
}

// Collects the texts in the order they arrive.
class StatusSink : public DownloadEvents {
  public:
    void SessionStatus(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

TEST(StatusTextTest, SessionKeepsAndSendsTheTextCutTo511Characters) {
    StatusSink sink;
    MySession session("Trawlix (Windows)", 0);
    session.m_pStatus = &sink;
    // The address has 604 characters; with 22 before it and 4 after it the text would be 630 long,
    // so the cut at 511 falls inside the address.
    session.m_Address = "host" + std::string(600, 'p');
    session.m_Object = "/%s%d";  // filled as text, never as a format
    const std::string name = "host";
    session.OnStatusCallback(0, 10, name.data(), name.size());
    session.OnStatusCallback(0, 20, nullptr, 0);
    ASSERT_EQ(sink.texts.size(), 2u);
    EXPECT_EQ(sink.texts[0], "resolving name for host (/%s%d)");
    EXPECT_EQ(sink.texts[1].size(), 511u);
    EXPECT_EQ(sink.texts[1].substr(0, 26), "Connecting to server (host");
    EXPECT_EQ(session.m_StatusText, sink.texts[1]);

    // Without a sink the text is still kept in the session, and the first session's sink gets
    // nothing.
    MySession silent("Trawlix (Windows)", 1);
    silent.OnStatusCallback(1, 60, nullptr, 0);
    EXPECT_EQ(silent.m_StatusText, "Connection created!");
    EXPECT_EQ(sink.texts.size(), 2u);
}

}  // namespace
