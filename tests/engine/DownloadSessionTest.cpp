// SPDX-License-Identifier: MIT
// The pieces a download shares with its servers: the cookie store and its file format, the
// credentials and the server they belong to, the user part of an address, the extra header
// lines and what counts as a login form's address.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/CookieStore.h"
#include "engine/DownloadSession.h"
#include "engine/LoginAddress.h"
#include "engine/RequestHeaders.h"
#include "engine/UserInfo.h"

namespace {

TEST(CookieStoreTest, NetscapeLinesGoInAndComeOutWithTheirFlags) {
    CookieStore store;
    const std::string text =
        "# Netscape HTTP Cookie File\n"
        "\n"
        "example.org\tFALSE\t/\tFALSE\t0\tsid\tabc\r\n"
        "#HttpOnly_.example.org\tTRUE\t/app\tTRUE\t4102444800\ttoken\txyz\n"
        "# a comment\tthat\tlooks\tlike\ta\tcookie\tline\n";
    EXPECT_EQ(store.AddNetscape(text), 2u);
    EXPECT_EQ(store.Count(), 2u);
    const std::string out = store.ToNetscape();
    EXPECT_NE(out.find("example.org\tFALSE\t/\tFALSE\t0\tsid\tabc\n"), std::string::npos) << out;
    EXPECT_NE(out.find("#HttpOnly_.example.org\tTRUE\t/app\tTRUE\t4102444800\ttoken\txyz\n"),
              std::string::npos)
        << out;

    // What comes out reads back the same.
    CookieStore again;
    again.AddNetscape(out);
    EXPECT_EQ(again.ToNetscape(), out);
}

TEST(CookieStoreTest, AnExpiredCookieIsNotKept) {
    CookieStore store;
    store.AddNetscape("example.org\tFALSE\t/\tFALSE\t1000\told\tgone\n");
    EXPECT_EQ(store.Count(), 0u);
}

TEST(DownloadSessionTest, CredentialsServeOnlyTheirServer) {
    DownloadSession session;
    EXPECT_FALSE(session.CredentialsFor("host", 80));
    session.SetCredentials(ServerCredentials{"Host.Example", 8080, "ann", "pw"});
    struct Case {
        const char* host;
        int port;
        bool given;
    } cases[] = {
        {"host.example", 8080, true},       {"HOST.EXAMPLE", 8080, true},
        {"host.example", 80, false},        {"other.example", 8080, false},
        {"host.example.evil", 8080, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + ":" + std::to_string(c.port));
        const auto credentials = session.CredentialsFor(c.host, c.port);
        ASSERT_EQ(credentials.has_value(), c.given);
        if (c.given) {
            EXPECT_EQ(credentials->password, "pw");
        }
    }
}

TEST(UserInfoTest, TheUserPartLeavesTheAddress) {
    struct Case {
        const char* address;
        bool found;
        const char* rest;
        const char* user;
        const char* password;
        bool hasPassword;
    } cases[] = {
        {"http://ann:pw@host/a.html", true, "http://host/a.html", "ann", "pw", true},
        {"http://ann@host:81/", true, "http://host:81/", "ann", "", false},
        {"http://a%40b:p%3Aw@host", true, "http://host", "a@b", "p:w", true},
        {"http://ann:p@w@host/", true, "http://host/", "ann", "p@w", true},
        {"http://host/x@y", false, "", "", "", false},
        {"http://host/?to=a@b", false, "", "", "", false},
        {"host/a.html", false, "", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const auto info = TakeUserInfo(c.address);
        ASSERT_EQ(info.has_value(), c.found);
        if (!c.found) continue;
        EXPECT_EQ(info->address, c.rest);
        EXPECT_EQ(info->user, c.user);
        EXPECT_EQ(info->password, c.password);
        EXPECT_EQ(info->hasPassword, c.hasPassword);
    }
}

TEST(UserInfoTest, TheServerOfAnAddressHasItsPort) {
    struct Case {
        const char* address;
        const char* host;
        int port;
    } cases[] = {
        {"http://host/a", "host", 80},
        {"https://host/a", "host", 443},
        {"HTTPS://host:8443/", "host", 8443},
        {"host.org", "host.org", 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        std::string host;
        int port = 0;
        ASSERT_TRUE(HttpServerOf(c.address, host, port));
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(port, c.port);
    }
}

TEST(RequestHeadersTest, LinesThatAreNoHeaderOrReplaceTheRequestsOwnAreRefused) {
    struct Case {
        const char* line;
        bool refused;
    } cases[] = {
        {"X-Token: abc", false},
        {"Cookie: a=b", false},
        {"User-Agent: copier", false},
        {"X-Empty:", false},
        {"Host: other", true},
        {"host:other", true},
        {"If-Modified-Since: Mon, 05 Jul 1999 07:08:09 GMT", true},
        {"ACCEPT-CHARSET: utf-8", true},
        {"no colon", true},
        {": no name", true},
        {"Bad Name: x", true},
        {"X-A: b\r\nHost: c", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(!ExtraHeaderProblem(c.line).empty(), c.refused) << ExtraHeaderProblem(c.line);
    }
}

TEST(RequestHeadersTest, TheSettingHoldsTheLinesInOrder) {
    const std::vector<std::string> lines = {"X-A: 1", "X-B: two words"};
    EXPECT_EQ(JoinHeaderSetting(lines), "X-A: 1\\nX-B: two words");
    EXPECT_EQ(SplitHeaderSetting(JoinHeaderSetting(lines)), lines);
    EXPECT_EQ(SplitHeaderSetting(" X-A: 1 \\n\\nX-B: two words\\n"), lines);
    EXPECT_TRUE(SplitHeaderSetting("").empty());
}

TEST(LoginAddressTest, LoginFormsAreToldFromPages) {
    struct Case {
        const char* address;
        bool login;
    } cases[] = {
        {"http://host/login", true},
        {"http://host/users/sign_in?next=/a", true},
        {"http://host/Account/LogOn", true},
        {"http://host/auth/", true},
        {"http://host/index.php?action=login", true},
        {"https://host/cas/login?service=x", true},
        {"http://host/", false},
        {"http://host/authors/list.html", false},
        {"http://login.example.org/news.html", false},
        {"http://host/blog/catalog.html", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(LooksLikeLoginAddress(c.address), c.login);
    }
}

}  // namespace
