// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/StoredFileUrl.h"

namespace {

TEST(StoredFileUrl, AStoredNameWithEscapesIsEscapedOnceMore) {
    const QUrl url = UrlOfTarget("/dl/h/operator%3D.html");
    EXPECT_EQ(url.toString(QUrl::FullyEncoded), "file:///dl/h/operator%253D.html");
    EXPECT_EQ(url.toLocalFile(), "/dl/h/operator%3D.html");
    EXPECT_EQ(UrlOfTarget("http://h/a%20b.html").toString(QUrl::FullyEncoded),
              "http://h/a%20b.html");
}

TEST(StoredFileUrl, ReferencesInAStoredPageNameStoredFilesAsWritten) {
    struct Case {
        const char* name;
        const char* address;  // as the browser reports it
        const char* base;     // the stored file shown
        const char* target;
    };
    const std::vector<Case> cases = {
        {"the page itself", "file:///dl/h/operator%253D.html", "/dl/h/operator%3D.html",
         "/dl/h/operator%3D.html"},
        {"a sibling with an escape", "file:///dl/h/operator%3D.html", "/dl/h/index.html",
         "/dl/h/operator%3D.html"},
        {"below a folder whose name has an escape", "file:///dl/h/a%2520b/x%3D.html",
         "/dl/h/a%20b/page.html", "/dl/h/a%20b/x%3D.html"},
        {"up one folder", "file:///dl/h/up%3F.html", "/dl/h/sub/p.html", "/dl/h/up%3F.html"},
        {"a folder with a space", "file:///my%20dl/h/x%3D.html", "/my dl/h/p.html",
         "/my dl/h/x%3D.html"},
        {"nothing shown yet: read as usual", "file:///tmp/a%20b.html", "", "/tmp/a b.html"},
        {"only the root shared: read as usual", "file:///etc/a%20b", "/dl/h/p.html", "/etc/a b"},
        {"an address elsewhere", "http://h/operator%3D.html", "/dl/h/p.html",
         "http://h/operator%3D.html"},
        // The program's own pages (the sponsor page, help) are shown by their file address.
        {"a page shown by its file address", "file:///usr/share/t/sponsor%20a.html",
         "file:///usr/share/t/sponsor%20a.html", "/usr/share/t/sponsor a.html"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TargetOfUrl(QUrl(QString::fromUtf8(c.address)), c.base), c.target) << c.name;
}

}  // namespace
