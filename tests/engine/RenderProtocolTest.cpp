// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/RenderProtocol.h"

namespace {

using Kind = RenderMessage::Kind;

TEST(RenderProtocol, LinesReadBackAsTheMessagesTheyCarry) {
    struct Case {
        const char* line;
        Kind kind;
        std::uint32_t id;
        int number;
        std::size_t length;
        const char* word;
        const char* text;
    };
    const Case cases[] = {
        {"QUIT", Kind::Quit, 0, 0, 0, "", ""},
        {"READY 4", Kind::Ready, 0, 4, 0, "", ""},
        {"HEADER Cookie: a=1; b=2", Kind::Header, 0, 0, 0, "", "Cookie: a=1; b=2"},
        {"COOKIE https://h/a/ s=1 2; Path=/a; Secure; HttpOnly", Kind::Cookie, 0, 0, 0,
         "https://h/a/", "s=1 2; Path=/a; Secure; HttpOnly"},
        {"LOAD 7 2 15 http://h/p?q=1#f", Kind::Load, 7, 2, 0, "", "http://h/p?q=1#f"},
        {"FOUND 7 route http://h/app/r1", Kind::Found, 7, 0, 0, "route", "http://h/app/r1"},
        {"DOM 2147483647 0", Kind::Dom, 2147483647, 0, 0, "", ""},
        {"DOM 3 67108864", Kind::Dom, 3, 0, 67108864, "", ""},
        {"DONE 7 cut", Kind::Done, 7, 0, 0, "cut", ""},
        {"DONE 7 failed the page's process ended", Kind::Done, 7, 0, 0, "failed",
         "the page's process ended"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto message = render_protocol::ParseLine(c.line);
        ASSERT_TRUE(message);
        EXPECT_EQ(message->kind, c.kind);
        EXPECT_EQ(message->id, c.id);
        EXPECT_EQ(message->number, c.number);
        EXPECT_EQ(message->length, c.length);
        EXPECT_EQ(message->word, c.word);
        EXPECT_EQ(message->text, c.text);
        EXPECT_EQ(render_protocol::FormatLine(*message), std::string(c.line) + "\n");
    }
}

TEST(RenderProtocol, RefusesWhatItDoesNotHave) {
    const char* const lines[] = {
        "",
        "QUIT now",
        "quit",
        "READY",
        "READY 0",
        "READY 65",
        "HEADER no colon",
        "HEADER : empty name",
        "HEADER Two words: x",
        "COOKIE http://h/",  // no cookie
        "COOKIE http://h/ ",
        "COOKIE  http://h/ s=1",
        "LOAD 1 3 15 http://h/",  // no mode 3
        "LOAD 0 1 15 http://h/",  // ids start at 1
        "LOAD 2147483648 1 15 http://h/",
        "LOAD 1 1 0 http://h/",  // no time at all
        "LOAD 1 1 15",
        "LOAD 1 1 15 http://h/a b",  // an address has no space
        "LOAD  1 1 15 http://h/",
        "LOAD -1 1 15 http://h/",
        "LOAD +1 1 15 http://h/",
        "FOUND 1 image http://h/",
        "FOUND 1 link ",
        "DOM 1 67108865",  // beyond the largest document
        "DOM 1 99999999999999999999999",
        "DOM 1",
        "DONE 1 quiet now",
        "DONE 1 finished",
        "DONE 1",
        "DONE 1 failed tab\there",
        "FOUND 1 link http://h/\r",
    };
    for (const char* line : lines) EXPECT_FALSE(render_protocol::ParseLine(line)) << line;
    EXPECT_FALSE(render_protocol::ParseLine(std::string(render_protocol::kMaxLine + 1, 'A')));
    // What cannot be read back is not sent.
    EXPECT_EQ(render_protocol::FormatLine(
                  {.kind = Kind::Load, .id = 1, .number = 1, .seconds = 15, .text = "a\nQUIT"}),
              "");
    EXPECT_EQ(render_protocol::FormatLine({.kind = Kind::Found, .id = 1, .word = "link"}), "");
}

TEST(RenderStreamReader, GivesTheSameMessagesWhateverBlocksTheyArriveIn) {
    const std::string document = "<html>\nDONE 1 quiet\n</html>";
    const std::string stream = "READY 2\nFOUND 1 request http://h/a.js\nDOM 1 " +
                               std::to_string(document.size()) + "\n" + document +
                               "\nDONE 1 quiet\n";
    for (std::size_t block : {std::size_t{1}, std::size_t{3}, std::size_t{7}, stream.size()}) {
        SCOPED_TRACE(block);
        RenderStreamReader reader;
        std::vector<RenderMessage> messages;
        for (std::size_t at = 0; at < stream.size(); at += block)
            reader.Add(std::string_view(stream).substr(at, block),
                       [&](RenderMessage&& m) { messages.push_back(std::move(m)); });
        EXPECT_FALSE(reader.Broken());
        ASSERT_EQ(messages.size(), 4u);
        EXPECT_EQ(messages[0].kind, Kind::Ready);
        EXPECT_EQ(messages[1].text, "http://h/a.js");
        EXPECT_EQ(messages[2].kind, Kind::Dom);
        EXPECT_EQ(messages[2].text, document);  // its lines are no messages
        EXPECT_EQ(messages[3].kind, Kind::Done);
    }
}

TEST(RenderStreamReader, EndsTheStreamAtTheFirstFault) {
    const std::string cases[] = {
        "READY 2\nWHAT\nDONE 1 quiet\n",  // an unknown line
        "DOM 1 3\nabcDONE 1 quiet\n",     // no line end after the document
        "READY 2\n" + std::string(render_protocol::kMaxLine + 1, 'x'),  // a line without end
    };
    for (const std::string& stream : cases) {
        RenderStreamReader reader;
        int taken = 0;
        reader.Add(stream, [&](RenderMessage&&) { ++taken; });
        reader.Add("DONE 2 quiet\n", [&](RenderMessage&&) { ++taken; });
        EXPECT_TRUE(reader.Broken()) << stream.substr(0, 40);
        EXPECT_LE(taken, 1);
    }
}

}  // namespace
