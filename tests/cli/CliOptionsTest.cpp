// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/CliOptions.h"

namespace {

// Checks the command line parser with a table of argument lists, each paired with one expected
// string. The Add overloads and Describe turn parsed options into text that names only what was
// set, so a single comparison also proves that no other option was touched. Cases that must fail
// carry an "error: " prefix and are matched against the start of the parser's message.
void Add(std::string& text, const char* name, const std::optional<std::string>& value) {
    if (value) text += std::string(name) + "=" + *value + " ";
}

// A set value of 0 is still written, as in codepage=0, which keeps it distinct from an option that
// was not given.
void Add(std::string& text, const char* name, const std::optional<int>& value) {
    if (value) text += std::string(name) + "=" + std::to_string(*value) + " ";
}

// The order is fixed here and does not depend on the arguments: "--quiet u" and "u --quiet" both
// read "url=u quiet".
std::string Describe(const CliOptions& o) {
    std::string text;
    Add(text, "settings", o.settingsFile);
    Add(text, "folder", o.folder);
    Add(text, "threads", o.threads);
    Add(text, "area", o.area);
    Add(text, "types", o.types);
    Add(text, "depth", o.depth);
    Add(text, "codepage", o.codePage);
    Add(text, "open", o.openFile);
    Add(text, "save", o.saveFile);
    Add(text, "url", o.url);
    if (o.quiet) text += "quiet ";
    if (o.help) text += "help ";
    if (o.version) text += "version ";
    // Removes the space after the last entry. The check is needed because pop_back on an empty
    // string is undefined.
    if (!text.empty()) text.pop_back();
    return text;
}

TEST(CliOptions, ParsesTheCommandLine) {
    struct {
        std::vector<std::string> args;
        std::string expected;  // Describe() of the options, or "error: <start of message>"
    } cases[] = {
        {{"http://host/"}, "url=http://host/"},
        {{"--folder", "/tmp/x", "--threads", "4", "http://h/"},
         "folder=/tmp/x threads=4 url=http://h/"},
        {{"--threads=20", "u"}, "threads=16 url=u"},
        {{"--threads", "99999999999999999999", "u"}, "threads=16 url=u"},
        {{"--threads", "1", "u"}, "threads=1 url=u"},
        {{"--threads", "0", "u"}, "threads=0 url=u"},
        {{"--area", "2", "--types", "1", "--depth", "65535", "--codepage", "0", "u"},
         "area=2 types=1 depth=65535 codepage=0 url=u"},
        {{"--settings", "my.ini", "--save", "s.tlx", "--quiet", "u"},
         "settings=my.ini save=s.tlx url=u quiet"},
        {{"--open", "site.tlx"}, "open=site.tlx"},
        {{"--open", "site.tlx", "http://other/"}, "open=site.tlx url=http://other/"},
        {{"u", "--quiet"}, "url=u quiet"},
        {{"--", "--odd-url"}, "url=--odd-url"},
        {{"--help"}, "help"},
        {{"--version"}, "version"},
        {{"--bogus", "--help"}, "help"},
        {{"--threads", "0", "--version"}, "threads=0 version"},

        {{}, "error: no start address"},
        {{"--quiet"}, "error: no start address"},
        {{"--bogus", "u"}, "error: unknown option: --bogus"},
        {{"-x", "u"}, "error: unknown option: -x"},
        {{"-h"}, "error: unknown option: -h"},
        {{"u", "v"}, "error: more than one URL: v"},
        {{"u", "--folder"}, "error: --folder needs a value"},
        {{"--folder=", "u"}, "error: --folder needs a value"},
        {{"--folder", std::string(260, 'a'), "u"}, "error: --folder is longer than 259"},
        {{"--folder", "/tmp/a\nb", "u"}, "error: --folder cannot hold a line break"},
        {{"--folder=/tmp/a\r", "u"}, "error: --folder cannot hold a line break"},
        {{"--threads", "-3", "u"}, "error: --threads takes"},
        {{"--threads", "4x", "u"}, "error: --threads takes"},
        {{"--threads", " 4", "u"}, "error: --threads takes"},
        {{"--area", "3", "u"}, "error: --area takes 0, 1 or 2"},
        {{"--types", "-1", "u"}, "error: --types takes 0, 1 or 2"},
        {{"--codepage", "x", "u"}, "error: --codepage takes 0, 1 or 2"},
        {{"--depth", "65536", "u"}, "error: --depth takes a number from 0 to 65535"},
        {{"--depth", "", "u"}, "error: --depth takes"},
        {{"--area"}, "error: --area needs a value"},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += "[" + a.substr(0, 20) + "]";
        const CliParseResult result = ParseCliOptions(c.args);
        if (c.expected.rfind("error: ", 0) == 0) {
            EXPECT_EQ(result.error.rfind(c.expected.substr(7), 0), 0u)
                << joined << " gave \"" << result.error << "\"";
        } else {
            EXPECT_EQ(result.error, "") << joined;
            EXPECT_EQ(Describe(result.options), c.expected) << joined;
        }
    }
}

}  // namespace
