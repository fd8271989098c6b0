// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/Globals.h"
#include "engine/HashRoute.h"
#include "engine/LocalNaming.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Checks how an address becomes a path below the download folder, for ordinary addresses and for
// ones built to lead out of it. PrepareLocalPath takes the address and the folder, creates the
// directories and gives back the canonical address, its parts and the local path; an empty local
// path means that nothing is to be stored. Index pages draw their numbers from a global counter,
// so the fixture and the table-driven tests reset it. Inside and Store test the results on the
// real file system rather than as text alone.
bool Inside(const std::string& folder, const std::string& path) {
    // weakly_canonical also resolves a path whose end does not exist yet, so this works before the
    // file is stored.
    const fs::path relative =
        fs::weakly_canonical(path).lexically_relative(fs::weakly_canonical(folder));
    // With the folder /t/dl, the path /t/dl/host/x becomes host/x and passes, /t/x becomes ../x
    // and fails, and the folder itself becomes "." and fails too.
    return !relative.empty() && *relative.begin() != ".." && *relative.begin() != ".";
}

// Stores a file at the target's local path, as the transfer would.
bool Store(const LocalTarget& target) {
    // Does not create directories: if the target's directory is missing, the open fails and the
    // result is false.
    std::ofstream out(target.localPath, std::ios::binary);
    out << "x";
    return static_cast<bool>(out);
}

class LocalNamingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The counter is global and would go on from the previous test's number.
        IndexPageCounter = 1;
        // Only the name is set; the directory is left for PrepareLocalPath to create. The slash at
        // the end lets tests append the expected path directly.
        folder = tmp / "dl/";
    }
    // Nothing may appear beside the download folder.
    void TearDown() override {
        std::vector<std::string> entries;
        for (const auto& entry : fs::directory_iterator(tmp.path())) {
            entries.push_back(entry.path().filename().string());
        }
        // An empty list is fine as well, since some tests store nothing.
        EXPECT_TRUE(entries.empty() || entries == std::vector<std::string>{"dl"});
    }

    testsupport::TempDir tmp;
    std::string folder;
};

TEST_F(LocalNamingTest, MakeFileNameKeepsFilePartsAndNumbersIndexPages) {
    EXPECT_EQ(MakeFileName("b.gif"), "b.gif");
    EXPECT_EQ(MakeFileName("b"), "b");
    EXPECT_EQ(MakeFileName("x.cgi?p=1"), "x.cgi?p=1");
    EXPECT_EQ(MakeFileName(""), "index_1.html");
    EXPECT_EQ(MakeFileName(""), "index_2.html");
    // The counter holds the next free number: two index pages were named, so it stands at 3.
    EXPECT_EQ(IndexPageCounter.load(), 3);
}

TEST_F(LocalNamingTest, IndexNumbersAreUniqueAcrossWorkers) {
    constexpr int kThreads = 8;
    constexpr int kNames = 500;
    std::vector<std::vector<std::string>> names(kThreads);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&names, t] {
            // Each thread appends to its own list, and the outer vector does not grow any more, so
            // the counter is all they share.
            for (int i = 0; i < kNames; ++i) names[t].push_back(MakeFileName(""));
        });
    }
    for (std::thread& worker : workers) worker.join();
    std::set<std::string> unique;
    for (const auto& list : names) unique.insert(list.begin(), list.end());
    // 8 threads with 500 names each give 4000 different names. With index_1 and index_4000 present
    // and the counter at 4001, no number was skipped.
    EXPECT_EQ(unique.size(), static_cast<size_t>(kThreads * kNames));
    EXPECT_TRUE(unique.count("index_1.html"));
    EXPECT_TRUE(unique.count("index_" + std::to_string(kThreads * kNames) + ".html"));
    EXPECT_EQ(IndexPageCounter.load(), kThreads * kNames + 1);
}

TEST_F(LocalNamingTest, MirrorsHostAndPathBelowTheFolder) {
    // User name and fragment are dropped and the port is kept. A lone last part without a dot, as
    // in /docs, counts as a directory and gets an index page, while the same kind of name further
    // down, as in /a/b, is a file.
    const std::pair<std::string, std::string> cases[] = {
        {"http://host/", "host/index_1.html"},
        {"http://host", "host/index_1.html"},
        {"http://host/docs/", "host/docs/index_1.html"},
        {"http://host/docs", "host/docs/index_1.html"},
        {"http://host/docs/api/ref.html", "host/docs/api/ref.html"},
        {"http://host/a/b.gif", "host/a/b.gif"},
        {"http://host/a/b", "host/a/b"},
        {"ftp://host/pub/file.zip", "host/pub/file.zip"},
        {"HTTPS://host/pub/file.zip", "host/pub/file.zip"},
        {"http://host/x.cgi?p=1/2", "host/x.cgi?p=1/2"},
        {"http://host:8080/a.html", "host:8080/a.html"},
        {"http://user:pw@host/a.html", "host/a.html"},
        {"ftp://anonymous@host:21/pub/", "host:21/pub/index_1.html"},
        {"http://[::1]:8080/a.html", "[::1]:8080/a.html"},
        {"http://host/a b/c%20d.html", "host/a b/c%20d.html"},
        {"http://host/a/b.html#x/../../y", "host/a/b.html"},
    };
    for (const auto& [address, expected] : cases) {
        // Each expected path names index_1, so the number must not depend on the cases before.
        IndexPageCounter = 1;
        const LocalTarget target = PrepareLocalPath(address, folder);
        EXPECT_EQ(target.localPath, folder + expected) << address;
        EXPECT_TRUE(fs::is_directory(fs::path(target.localPath).parent_path())) << address;
        EXPECT_TRUE(Store(target)) << address;
    }
}

TEST_F(LocalNamingTest, HostileAddressesStayInsideTheFolder) {
    // Dot parts of the path are resolved and stop at the host; in a query they are written as %2e.
    // Escapes stay undecoded, and backslashes, control characters and empty parts become "_". Two
    // addresses contain a zero byte and need their length given, 25 and 17, or the string would
    // end there. The split literal keeps the c from being read as part of the \x7f escape.
    const std::pair<std::string, std::string> cases[] = {
        {"http://host/../../../etc/passwd", "host/etc/passwd"},
        {"http://host/a/./../../b/../../c.html", "host/c.html"},
        {"http://host/%2e%2e/%2e%2e/x", "host/%2e%2e/%2e%2e/x"},
        {"http://host/%2E%2E%2F%2E%2E%2Fx", "host/%2E%2E%2F%2E%2E%2Fx/index_1.html"},
        {"http://host/a%2f..%2f..%2fx", "host/a%2f..%2f..%2fx"},
        {"http://host/a\\..\\..\\x", "host/a_.._.._x"},
        {"http://host/..\\..\\x/y.html", "host/.._.._x/y.html"},
        {"http://host/x?a=/../../../etc/passwd", "host/x?a=/%2e%2e/%2e%2e/%2e%2e/etc/passwd"},
        {"http://host/?q=/..", "host/?q=/%2e%2e"},
        {"http://host/?q=/.", "host/?q=/%2e"},
        {"http://host//a//b", "host/_/a/_/b"},
        {"http://../x.gif", "%2e%2e/x.gif"},
        {"http://./x", "%2e/x/index_1.html"},
        {"http://ho\\st/x.gif", "ho_st/x.gif"},
        {std::string("http://host/q?\0/../y.html", 25), "host/q?_/%2e%2e/y.html"},
        {std::string("http://host/..\0/x", 17), "host/.._/x"},
        {"http://host/a\tb\x7f"
         "c.html",
         "host/a_b_c.html"},
    };
    for (const auto& [address, expected] : cases) {
        IndexPageCounter = 1;
        const LocalTarget target = PrepareLocalPath(address, folder);
        EXPECT_EQ(target.localPath, folder + expected) << address;
        // Asks the file system in addition to the comparison, so a wrong entry in the table would
        // be noticed too.
        EXPECT_TRUE(Inside(folder, target.localPath)) << target.localPath;
        EXPECT_TRUE(Store(target)) << address;
    }
}

TEST_F(LocalNamingTest, AddressesWithoutHostAreNotStored) {
    const std::string cases[] = {
        "http:///x.html", "file:///etc/passwd", "http://user@/x",
        "http://:80/x",   "mailto:a@b.com",     "javascript:go()",
        "http:x.html",    "relative/x.html",    "",
    };
    for (const std::string& address : cases) {
        EXPECT_EQ(PrepareLocalPath(address, folder).localPath, "") << address;
    }
    // A refused address uses up no index number and creates no directory.
    EXPECT_EQ(IndexPageCounter.load(), 1);
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(LocalNamingTest, KeepsTheCanonicalAddressForTheTransfer) {
    const LocalTarget target = PrepareLocalPath("HTTPS://u@Host:8443/a/./b/../c.html", folder);
    // Only the path is normalised; scheme, user name and the case of the host stay as written,
    // whereas the local path drops the user name.
    EXPECT_EQ(target.canonical, "HTTPS://u@Host:8443/a/c.html");
    EXPECT_EQ(target.parts.scheme, "HTTPS:");
    EXPECT_EQ(target.parts.host, "//u@Host:8443/");
    EXPECT_EQ(target.localPath, folder + "Host:8443/a/c.html");

    EXPECT_EQ(PrepareLocalPath("http://host", folder).canonical, "http://host/");
}

TEST_F(LocalNamingTest, KeptQueriesGiveReadableSafeNamesAndStayInTheTransfer) {
    IndexPageCounter = 1;
    const struct {
        std::string address, stored, canonical;
    } cases[] = {
        {"http://host/page.php?id=3", "host/page@id=3.php", "http://host/page.php?id=3"},
        {"http://host/list.html?page=2&sort=a", "host/list@page=2&sort=a.html",
         "http://host/list.html?page=2&sort=a"},
        {"http://host/d/x.cgi?p=1/../2:3*%41", "host/d/x@p=1%2F..%2F2%3A3%2A%2541.cgi",
         "http://host/d/x.cgi?p=1/../2:3*%41"},
        {"http://host/run?a=\"b\"|<c>", "host/run/index_1@a=%22b%22%7C%3Cc%3E.html",
         "http://host/run?a=\"b\"|<c>"},
        {"http://host/dir/?q=1", "host/dir/index_2@q=1.html", "http://host/dir/?q=1"},
        {"http://host/.hidden?x", "host/.hidden@x", "http://host/.hidden?x"},
        {"http://host/plain.html?", "host/plain.html", "http://host/plain.html"},
    };
    // A last segment without a dot names a directory, as it does without a query.
    for (const auto& c : cases) {
        const LocalTarget target = PrepareLocalPath(c.address, folder, true);
        EXPECT_EQ(target.localPath, folder + c.stored) << c.address;
        EXPECT_EQ(target.canonical, c.canonical) << c.address;
        EXPECT_TRUE(Store(target)) << c.address;
    }
    // Without the setting the query stays where the address's parts put it.
    EXPECT_EQ(PrepareLocalPath("http://host/x.cgi?p=1/2", folder).localPath,
              folder + "host/x.cgi?p=1/2");
}

// A hash route is a page of its own: stored beside its document, while the transfer asks for
// the document.
TEST_F(LocalNamingTest, HashRoutesGetNamesOfTheirOwnAndStayOutOfTheTransfer) {
    IndexPageCounter = 1;
    const struct {
        std::string address;
        bool keepQueries;
        std::string stored, canonical;
    } cases[] = {
        {"http://host/app.html#/about", false, "host/app@%23%2Fabout.html", "http://host/app.html"},
        {"http://host/app.html#!/a/b?c", false, "host/app@%23!%2Fa%2Fb%3Fc.html",
         "http://host/app.html"},
        {"http://host/spa/#/r1", false, "host/spa/index_1@%23%2Fr1.html", "http://host/spa/"},
        {"http://host/s.php?id=2#/x", true, "host/s@id=2@%23%2Fx.php", "http://host/s.php?id=2"},
    };
    for (const auto& c : cases) {
        const LocalTarget target = PrepareLocalPath(c.address, folder, c.keepQueries);
        EXPECT_EQ(target.localPath, folder + c.stored) << c.address;
        EXPECT_EQ(target.canonical, c.canonical) << c.address;
        EXPECT_EQ(MirrorDirectory(c.address), c.stored.substr(0, c.stored.rfind('/') + 1))
            << c.address;
        EXPECT_TRUE(Store(target)) << c.address;
    }
}

TEST(HashRoute, OnlyFragmentsThatNameAPathAreRoutes) {
    const struct {
        const char* address;
        std::size_t start;
    } cases[] = {
        {"http://h/app#/about", 12},
        {"http://h/app#!/about", 12},
        {"http://h/a?q#/x", 12},
        {"http://h/app#top", std::string::npos},
        {"http://h/app#/", std::string::npos},
        {"http://h/app#", std::string::npos},
        {"http://h/app", std::string::npos},
        {"http://h/app#!top", std::string::npos},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HashRouteStart(c.address), c.start) << c.address;
        EXPECT_EQ(WithoutHashRoute(c.address), std::string_view(c.address).substr(0, c.start))
            << c.address;
    }
}

TEST_F(LocalNamingTest, ShortensLongNamesDeterministically) {
    const std::string longName(300, 'a');
    // The two names differ just behind their 300 equal letters, so plain cutting would give both
    // the same path.
    const std::string a = "http://host/" + longName + "/" + longName + "1.html";
    const std::string b = "http://host/" + longName + "/" + longName + "2.html";
    const std::string first = PrepareLocalPath(a, folder).localPath;
    const std::string second = PrepareLocalPath(b, folder).localPath;

    EXPECT_EQ(PrepareLocalPath(a, folder).localPath, first);
    EXPECT_NE(first, second);
    for (const std::string& path : {first, second}) {
        ASSERT_TRUE(Inside(folder, path)) << path;
        const fs::path relative = fs::path(path).lexically_relative(folder);
        for (const fs::path& component : relative) {
            EXPECT_LE(component.string().size(), kMaxLocalName);
        }
        // The extension survives the shortening, and the short host part is left as it is.
        EXPECT_EQ(relative.extension(), ".html");
        EXPECT_EQ(relative.begin()->string(), "host");
        std::ofstream out(path);
        EXPECT_TRUE(out) << path;
    }

    // A cut never splits a UTF-8 sequence.
    std::string umlauts;
    for (int i = 0; i < 200; ++i) umlauts += "\xc3\xa4";
    const std::string name = LocalComponent(umlauts);
    EXPECT_LE(name.size(), kMaxLocalName);
    // Each character takes two bytes, so an even position of the "~" means that the cut fell
    // between characters. A missing "~" gives npos, which is odd, and fails as well.
    EXPECT_EQ(name.find('~') % 2, 0u);
    EXPECT_EQ(LocalComponent(umlauts), name);
    EXPECT_NE(LocalComponent(umlauts + "x"), name);
}

TEST_F(LocalNamingTest, FoldsDeepDirectoriesToFitThePathLimit) {
    std::string directory;
    // Thirty parts of 202 or 203 characters with their slash, 6080 in all.
    for (int i = 0; i < 30; ++i) directory += std::string(200, 'd') + std::to_string(i) + "/";
    const std::string a = "http://host/" + directory + "x/page.html";
    const std::string b = "http://host/" + directory + "y/page.html";
    const std::string first = PrepareLocalPath(a, folder).localPath;
    const std::string second = PrepareLocalPath(b, folder).localPath;

    EXPECT_EQ(PrepareLocalPath(a, folder).localPath, first);
    // The addresses differ only in the last directory, x or y, which lies in the folded part; the
    // short form has to depend on it.
    EXPECT_NE(first, second);
    for (const std::string& path : {first, second}) {
        EXPECT_LE(path.size(), kMaxLocalPath);
        // Folding leaves the first directory and the file name readable.
        EXPECT_TRUE(path.starts_with(folder + "host/" + std::string(200, 'd') + "0/"));
        EXPECT_TRUE(path.ends_with("/page.html"));
        EXPECT_TRUE(Inside(folder, path)) << path;
        std::ofstream out(path);
        EXPECT_TRUE(out) << path;
    }

    // No room for a name below a folder that long: nothing is stored.
    const std::string deep = "/" + std::string(kMaxLocalPath - 100, 'f') + "/";
    EXPECT_EQ(PrepareLocalPath("http://host/a.html", deep).localPath, "");
}

}  // namespace
