// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ads/LocalRedirect.h"

inline void PrintTo(const Redirection& r, std::ostream* os) {
    *os << (r.cancel ? "cancel, then " + r.target : std::string("proceed"));
}

namespace {

constexpr const char* kFolder = "/home/u/Copies/";

struct Case {
    const char* name;
    const char* target;
    bool localMode;
    Redirection html;  // MyHtmlView
    Redirection web;   // CWebView
};

const Redirection kProceed{};
Redirection To(const std::string& target) {
    return {true, target};
}

TEST(LocalRedirect, BothKindsFollowTheSameStepsButOnlyTheFullBrowserTestsTheFolder) {
    const std::string f = kFolder;
    const std::vector<Case> cases = {
        {"upper-case prefix and a trailing slash", "HTTP://Host/A/", true,
         To(f + "Host/A/index_1.html"), To(f + "Host/A/index_1.html")},
        {"a bare host: no file name appended", "http://host", true, To(f + "host"), To(f + "host")},
        {"keeps the case, the slashes and the escapes", "http://Host:8080/Dir/operator%3D.html",
         true, To(f + "Host:8080/Dir/operator%3D.html"), To(f + "Host:8080/Dir/operator%3D.html")},
        // The part after the first '/' begins with the second one: the doubled slash of the
        // folder names the same file as a single one here.
        {"an ftp target", "ftp://host/dir/f.zip", true, To(f + "/host/dir/f.zip"), kProceed},
        {"an https target", "https://host/a.html", true, To(f + "/host/a.html"), kProceed},
        {"a stored file inside the folder", "/home/u/Copies/host/a.html", true, kProceed, kProceed},
        {"the folder test ignores case", "/HOME/U/copies/host/a.html", true, kProceed, kProceed},
        {"a file address inside the folder", "file:///home/u/Copies/host/a.html", true, kProceed,
         kProceed},
        {"a stored folder gets its page", "/home/u/Copies/host/sub/", true,
         To(f + "host/sub/index_1.html"), To(f + "host/sub/index_1.html")},
        {"a local file outside the folder", "/etc/hosts", true, To(f + "etc/hosts"), kProceed},
        {"no separator at all", "about:blank", true, To(f + "about:blank"), kProceed},
        {"open mode lets everything pass", "http://host/a/", false, kProceed, kProceed},
        {"open mode, a local file", "/usr/share/trawlix/help.html", false, kProceed, kProceed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RedirectNavigation(c.target, kFolder, PageViewKind::HtmlView, c.localMode),
                  c.html)
            << "full browser: " << c.name;
        EXPECT_EQ(RedirectNavigation(c.target, kFolder, PageViewKind::WebView, c.localMode), c.web)
            << "fallback: " << c.name;
    }
}

TEST(LocalRedirect, AReplacementPassesTheSecondTime) {
    for (PageViewKind kind : {PageViewKind::HtmlView, PageViewKind::WebView}) {
        const Redirection first = RedirectNavigation("http://h/d/", kFolder, kind, true);
        ASSERT_TRUE(first.cancel);
        EXPECT_EQ(RedirectNavigation(first.target, kFolder, kind, true), kProceed);
    }
}

}  // namespace
