// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/UrlResolver.h"
#include "engine/UrlUtils.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;

// Checks how addresses are resolved against a base, cut into scheme, host, directory and file, and
// joined again, and how directories are created and HTML content is recognised. Most tests walk a
// table of inputs and expected results and stream the input into the failure message, which tells
// the rows apart. Equality and printing of UrlParts stand outside the anonymous namespace, because
// googletest finds them by argument-dependent lookup. The file tests work in a temporary directory
// of their own.
static bool operator==(const UrlParts& a, const UrlParts& b) {
    return a.scheme == b.scheme && a.host == b.host && a.directory == b.directory &&
           a.file == b.file;
}

// googletest calls this when a comparison fails. The bars keep empty parts visible, as in {http: |
// //host/ |  | a.html}, where the directory is empty.
static void PrintTo(const UrlParts& p, std::ostream* os) {
    *os << '{' << p.scheme << " | " << p.host << " | " << p.directory << " | " << p.file << '}';
}

namespace {

// One row of the table below. An expected value of {} means four empty parts, the result for an
// address that cannot be resolved.
struct SplitCase {
    std::string base;
    std::string reference;
    UrlParts expected;
};

TEST(SplitUrlTest, CutsResolvedAddressIntoFourParts) {
    // The host part ends with its slash, the directory runs to the last slash of the rest, and the
    // file is what follows. The cut does not stop at a '?': in cgi/x.cgi?p=1/2 the last slash lies
    // in the query, so the file is "2". A rest without any slash is a file if it holds a dot, as
    // a.html, and otherwise a directory, as a or ?x=1.
    const SplitCase cases[] = {
        {"http://host/a/b.html", "c/d.gif", {"http:", "//host/", "a/c/", "d.gif"}},
        {"http://host/", "http://host/", {"http:", "//host/", "", ""}},
        {"http://host/a/b", "http://host/a/b", {"http:", "//host/", "a/", "b"}},
        {"http://host/a", "http://host/a", {"http:", "//host/", "a", ""}},
        {"http://host/a.html", "http://host/a.html", {"http:", "//host/", "", "a.html"}},
        {"http://host/docs/api/index.htm", "", {"http:", "//host/", "docs/api/", "index.htm"}},
        {"http://host/cgi/", "x.cgi?p=1/2", {"http:", "//host/", "cgi/x.cgi?p=1/", "2"}},
        {"http://host", "http://host", {"http:", "//host/", "", ""}},
        {"http://host?x=1", "http://host?x=1", {"http:", "//host/", "?x=1", ""}},
        // The scheme keeps the case it came with; the port stays in the host part.
        {"HTTP://Host:8080/A/", "b.gif", {"HTTP:", "//Host:8080/", "A/", "b.gif"}},
        {"https://host/a/", "../b.html", {"https:", "//host/", "", "b.html"}},
        {"http://host/a/b.html", "ftp://files/pub/", {"ftp:", "//files/", "pub/", ""}},
        {"http://host/a/b.html", "//other/x.png", {"http:", "//other/", "", "x.png"}},
        {"http://u:pw@host/a/", "b", {"http:", "//u:pw@host/", "a/", "b"}},
        // Dot segments are resolved by the standard rules, against the base's directory.
        {"http://host/a/b.html", "./x", {"http:", "//host/", "a/", "x"}},
        {"http://host/a/b/c.html", "../x", {"http:", "//host/", "a/", "x"}},
        {"http://host/a/b/c.html", "..", {"http:", "//host/", "a/", ""}},
        {"http://host/a/b.html", "../../../../x.png", {"http:", "//host/", "", "x.png"}},
        // At the root a name without a dot is taken for a directory.
        {"http://host/a/b.html", "/x", {"http:", "//host/", "x", ""}},
        // Fragments never reach a part, even when they hold a '/'.
        {"http://host/a/b.html", "#top", {"http:", "//host/", "a/", "b.html"}},
        {"http://host/a/b.html", "c.html#x/y", {"http:", "//host/", "a/", "c.html"}},
        {"http://host/a#x/y", "http://host/a#x/y", {"http:", "//host/", "a", ""}},
        // Nothing is percent-encoded or decoded.
        {"http://host/a b/", "c d.html", {"http:", "//host/", "a b/", "c d.html"}},
        {"http://host/", "%2e%2e/x%2fy", {"http:", "//host/", "%2e%2e/", "x%2fy"}},
        // Without an authority there is no host.
        {"http://host/", "mailto:a@b.com", {"mailto:", "", "", "a@b.com"}},
        {"http://host/", "mailto:a/b", {"mailto:", "", "a/", "b"}},
        {"http://host/", "javascript:go()", {"javascript:", "", "go()", ""}},
        {"http://host/", "file:///etc/passwd", {"file:", "///", "etc/", "passwd"}},
        // A relative reference needs a base with a scheme.
        {"host/dir/", "host/dir/", {}},
        {"", "", {}},
        {"//host/a/", "b", {}},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(SplitUrl(c.base, c.reference), c.expected) << c.base << " + " << c.reference;
    }
}

// RFC 3986 section 5.4 against base http://a/b/c/d;p?q, fragments dropped.
TEST(SplitUrlTest, ResolvesTheReferenceExamples) {
    // The directory of this base is b/c/ and its last segment d;p. A relative path replaces that
    // segment and the query, while "?y" replaces only the query and gives d;p?y.
    const std::string base = "http://a/b/c/d;p?q";
    // Dots are resolved in the path only: g?y/../x keeps its query as it is, and the last slash in
    // it then cuts the address into b/c/g?y/../ and x. "http:g" counts as absolute although its
    // scheme equals the base's, so it gets no host.
    const std::pair<std::string, UrlParts> cases[] = {
        {"g:h", {"g:", "", "h", ""}},
        {"g", {"http:", "//a/", "b/c/", "g"}},
        {"./g", {"http:", "//a/", "b/c/", "g"}},
        {"g/", {"http:", "//a/", "b/c/g/", ""}},
        {"/g", {"http:", "//a/", "g", ""}},
        {"//g", {"http:", "//g/", "", ""}},
        {"?y", {"http:", "//a/", "b/c/", "d;p?y"}},
        {"g?y", {"http:", "//a/", "b/c/", "g?y"}},
        {"#s", {"http:", "//a/", "b/c/", "d;p?q"}},
        {"g#s", {"http:", "//a/", "b/c/", "g"}},
        {"g?y#s", {"http:", "//a/", "b/c/", "g?y"}},
        {";x", {"http:", "//a/", "b/c/", ";x"}},
        {"g;x", {"http:", "//a/", "b/c/", "g;x"}},
        {"g;x?y#s", {"http:", "//a/", "b/c/", "g;x?y"}},
        {"", {"http:", "//a/", "b/c/", "d;p?q"}},
        {".", {"http:", "//a/", "b/c/", ""}},
        {"./", {"http:", "//a/", "b/c/", ""}},
        {"..", {"http:", "//a/", "b/", ""}},
        {"../", {"http:", "//a/", "b/", ""}},
        {"../g", {"http:", "//a/", "b/", "g"}},
        {"../..", {"http:", "//a/", "", ""}},
        {"../../", {"http:", "//a/", "", ""}},
        {"../../g", {"http:", "//a/", "g", ""}},
        // Abnormal examples (section 5.4.2), strict parser.
        {"../../../g", {"http:", "//a/", "g", ""}},
        {"../../../../g", {"http:", "//a/", "g", ""}},
        {"/./g", {"http:", "//a/", "g", ""}},
        {"/../g", {"http:", "//a/", "g", ""}},
        {"g.", {"http:", "//a/", "b/c/", "g."}},
        {".g", {"http:", "//a/", "b/c/", ".g"}},
        {"g..", {"http:", "//a/", "b/c/", "g.."}},
        {"..g", {"http:", "//a/", "b/c/", "..g"}},
        {"./../g", {"http:", "//a/", "b/", "g"}},
        {"./g/.", {"http:", "//a/", "b/c/g/", ""}},
        {"g/./h", {"http:", "//a/", "b/c/g/", "h"}},
        {"g/../h", {"http:", "//a/", "b/c/", "h"}},
        {"g;x=1/./y", {"http:", "//a/", "b/c/g;x=1/", "y"}},
        {"g;x=1/../y", {"http:", "//a/", "b/c/", "y"}},
        {"g?y/./x", {"http:", "//a/", "b/c/g?y/./", "x"}},
        {"g?y/../x", {"http:", "//a/", "b/c/g?y/../", "x"}},
        {"g#s/./x", {"http:", "//a/", "b/c/", "g"}},
        {"g#s/../x", {"http:", "//a/", "b/c/", "g"}},
        {"http:g", {"http:", "", "g", ""}},
    };
    for (const auto& [reference, expected] : cases) {
        EXPECT_EQ(SplitUrl(base, reference), expected) << reference;
    }
}

TEST(ResolveUrlTest, GivesCanonicalForm) {
    // An address with an authority but no path gets "/" as its path, also in front of a query, as
    // the next line shows.
    EXPECT_EQ(ResolveUrl("http://host", ""), "http://host/");
    EXPECT_EQ(ResolveUrl("http://host?q", ""), "http://host/?q");
    // The reference brings its own host, so the path /b of the base is not used; the fragment is
    // dropped.
    EXPECT_EQ(ResolveUrl("http://a/b", "//g?y#f"), "http://g/?y");
    // Neither the case of scheme and host nor the port is changed, even where the port is the
    // scheme's default.
    EXPECT_EQ(ResolveUrl("http://a/b/c", "HTTPS://G:443"), "HTTPS://G:443/");
    EXPECT_EQ(ResolveUrl("http://a", "g"), "http://a/g");
    EXPECT_EQ(ResolveUrl("http://a?q", "?r"), "http://a/?r");
    // The base path x@y has no slash, so no directory is left to keep and the reference replaces
    // all of it.
    EXPECT_EQ(ResolveUrl("mailto:x@y", "z"), "mailto:z");
    EXPECT_EQ(ResolveUrl("http://a/b/", "1st:x"), "http://a/b/1st:x");  // no valid scheme
    // Neither side has a scheme, so there is no result at all, which differs from an empty string.
    EXPECT_EQ(ResolveUrl("x", "y"), std::nullopt);
}

TEST(ResolveUrlTest, RemovesDotSegments) {
    // Each ".." removes one segment before it, and an empty segment counts as one: in /a//../b
    // only the empty one goes, which leaves /a/b. In the first row "." vanishes and the two ".."
    // take c and b. At the root ".." has nothing to remove and leaves "/".
    const std::pair<std::string, std::string> cases[] = {
        {"/a/b/c/./../../g", "/a/g"},
        {"mid/content=5/../6", "mid/6"},
        {"/..", "/"},
        {"/a/..", "/"},
        {"/a/.", "/a/"},
        {"..", ""},
        {"/a//../b", "/a/b"},
        {"/a/b/", "/a/b/"},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(RemoveDotSegments(path), expected) << path;
}

TEST(BuildUrlTest, JoinsPartsAgain) {
    EXPECT_EQ(BuildUrl({"http:", "//host/", "a/c/", "d.gif"}), "http://host/a/c/d.gif");
    // An empty scheme is replaced by HTTP:, and a host without leading slashes gets them, as the
    // ftp line shows.
    EXPECT_EQ(BuildUrl({"", "//host/", "a/", "b"}), "HTTP://host/a/b");
    EXPECT_EQ(BuildUrl({"ftp:", "host/", "", "f.zip"}), "ftp://host/f.zip");
    EXPECT_EQ(BuildUrl({}), "HTTP://");

    // Splitting an address and building it again gives its canonical form.
    const std::pair<std::string, std::string> cases[] = {
        {"http://host", "http://host/"},
        {"HTTPS://Host:8443/a/./b/../c.html#top", "HTTPS://Host:8443/a/c.html"},
        {"http://host/x.cgi?p=1/2", "http://host/x.cgi?p=1/2"},
        {"ftp://host/pub/", "ftp://host/pub/"},
        {"http://host/docs", "http://host/docs"},
    };
    for (const auto& [address, canonical] : cases) {
        EXPECT_EQ(BuildUrl(SplitUrl(address, address)), canonical) << address;
    }
}

TEST(NormalizeUrlTest, GivesTypedAddressesTheHttpScheme) {
    const std::pair<std::string, std::string> cases[] = {
        {"ftp://host/pub/", "ftp://host/pub/"},
        {"Http://x/", "Http://x/"},
        {"https://x/a.html", "https://x/a.html"},
        {"HTTPS://x", "HTTPS://x"},
        {"hTtPs:x", "hTtPs:x"},
        {"gopher://g/", "gopher://g/"},
        {"FTP:x", "FTP:x"},
        {"host/dir/", "HTTP://host/dir/"},
        {"host", "HTTP://host/"},
        {"//host/", "HTTP://host/"},
        {"//host", "HTTP://host/"},
        {"httpx://host/", "HTTP://httpx://host/"},
        {"", "HTTP:///"},
    };
    for (const auto& [address, expected] : cases) EXPECT_EQ(NormalizeUrl(address), expected);
}

TEST(MakeDirsTest, CreatesEveryLevelBeforeTheLastSlash) {
    testsupport::TempDir tmp;
    // Only what stands before the last slash is created, so the path of a file can be passed as it
    // is. With a final slash, as in the next call, the last name becomes a directory too.
    MakeDirs(tmp / "a/b/c/file.html");
    EXPECT_TRUE(fs::is_directory(tmp / "a/b/c"));
    EXPECT_FALSE(fs::exists(tmp / "a/b/c/file.html"));

    // The levels a and a/b exist already from the first call and do not stop the new ones below
    // them.
    MakeDirs(tmp / "a/b/d/e/");
    EXPECT_TRUE(fs::is_directory(tmp / "a/b/d/e"));

    // A backslash is an ordinary character of a name here.
    MakeDirs(tmp / "x\\y/z");
    EXPECT_TRUE(fs::is_directory(tmp / "x\\y"));
    EXPECT_FALSE(fs::exists(tmp / "x"));
}

TEST(MakeDirsTest, IgnoresLevelsThatCannotBeCreated) {
    testsupport::TempDir tmp;
    testsupport::WriteFile(tmp / "file", "x");
    // A regular file stands where a directory is needed. The call returns without an error and
    // leaves that file as it was.
    MakeDirs(tmp / "file/sub/leaf");
    EXPECT_TRUE(fs::is_regular_file(tmp / "file"));
    // The doubled slash makes an empty level, which does not keep "again" from being created.
    MakeDirs(tmp / "ok//again/");
    EXPECT_TRUE(fs::is_directory(tmp / "ok/again"));
    // Without a slash there is no level to create, so these two calls leave nothing behind.
    MakeDirs("");
    MakeDirs("no-slash");
    EXPECT_FALSE(fs::exists("no-slash"));
}

TEST(IsHtmlFileTest, LooksAtTheFirstKilobyteOnly) {
    testsupport::TempDir tmp;
    // An opening <html, <head or <body in any case counts, while the bare words do not. The
    // strings with zero bytes carry an explicit length, because a literal would otherwise end at
    // its first zero. With 1018 blanks "<body" takes the bytes 1019 to 1023 and is still found.
    const std::pair<std::string, int> cases[] = {
        {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\"><HTML><p>x", 1},
        {std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff", 14), 0},
        {"", 0},
        {"  <HeAd><title>t</title>", 1},
        {"<BODY bgcolor=white>", 1},
        {std::string("\0\0\0<html>", 9), 1},
        {"plain text mentioning html and body", 0},
        {std::string(1018, ' ') + "<body>", 1},
        // "<body" would end at byte 1025: beyond what is read.
        {std::string(1020, ' ') + "<body>", 0},
        {std::string(2000, ' ') + "<html>", 0},
    };
    int n = 0;
    for (const auto& [content, expected] : cases) {
        // The names f0, f1 and so on have no extension, so the content alone decides.
        const std::string path = tmp / ("f" + std::to_string(n++));
        testsupport::WriteFile(path, content);
        EXPECT_EQ(IsHtmlFile(path), expected) << content.substr(0, 40);
    }
    // A missing file and a directory give 0, the same answer as a file that is not HTML.
    EXPECT_EQ(IsHtmlFile(tmp / "missing.html"), 0);
    EXPECT_EQ(IsHtmlFile(tmp.path()), 0);

    const std::string locked = tmp / "locked.html";
    testsupport::WriteFile(locked, "<html>");
    ::chmod(locked.c_str(), 0);
    // Root can read a file whatever its mode, so the check makes sense only for other users.
    if (::geteuid() != 0) {
        EXPECT_EQ(IsHtmlFile(locked), 0);
    }
}

}  // namespace
