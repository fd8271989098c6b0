// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "engine/CookieStore.h"
#include "engine/RenderCookies.h"

namespace {

TEST(RenderCookies, EachNetscapeLineBecomesTheSetCookieOfItsAddress) {
    struct Case {
        const char* line;
        const char* address;  // "" when the line is left out
        const char* setCookie;
    };
    const Case cases[] = {
        {"127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\tabc", "http://127.0.0.1/", "session=abc; Path=/"},
        {".example.com\tTRUE\t/shop/\tTRUE\t1700000000\tid\t42", "https://example.com/shop/",
         "id=42; Domain=example.com; Path=/shop/; Expires=Tue, 14 Nov 2023 22:13:20 GMT; Secure"},
        {"#HttpOnly_example.com\tFALSE\t/\tFALSE\t0\tlogin\tx y", "http://example.com/",
         "login=x y; Path=/; HttpOnly"},
        {"example.com\tFALSE\t/\tFALSE\t0\tempty", "http://example.com/", "empty=; Path=/"},
        {"example.com\tFALSE\t/\tFALSE\t0\tsplit\ta;b=c", "", ""},
        {"example.com\tFALSE\t/\tFALSE\t0\ta=b\tc", "", ""},
        {"example.com\tFALSE\t/\tFALSE\t0\ttwo words\tc", "", ""},
        {"example.com\tFALSE\t/a;Domain=other\tFALSE\t0\tn\tv", "", ""},
        {"exa mple.com\tFALSE\t/\tFALSE\t0\tn\tv", "", ""},
        {"evil.com/x\tFALSE\t/\tFALSE\t0\tn\tv", "", ""},
        {"example.com\tFALSE\tnoslash\tFALSE\t0\tn\tv", "", ""},
        {"example.com\tFALSE\t/\tFALSE\tsoon\tn\tv", "", ""},
        {"example.com\tFALSE\t/\tFALSE\t0", "", ""},
        {"# a comment", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto cookies = RenderCookiesOf(std::string(c.line) + "\n");
        if (*c.address == '\0') {
            EXPECT_TRUE(cookies.empty());
            continue;
        }
        ASSERT_EQ(cookies.size(), 1u);
        EXPECT_EQ(cookies[0].address, c.address);
        EXPECT_EQ(cookies[0].setCookie, c.setCookie);
    }
}

TEST(RenderCookies, ReadsTheStoresOwnText) {
    CookieStore store;
    store.AddNetscape(
        "Set-Cookie: kept=1; Domain=127.0.0.1; Path=/\n"
        "#HttpOnly_127.0.0.1\tFALSE\t/members/\tFALSE\t0\tsecret\ts3\n");
    const auto cookies = RenderCookiesOf(store.ToNetscape());
    ASSERT_EQ(cookies.size(), 2u);
    std::string both = cookies[0].setCookie + "|" + cookies[1].setCookie;
    EXPECT_NE(both.find("kept=1; "), std::string::npos) << both;
    EXPECT_NE(both.find("secret=s3; Path=/members/; HttpOnly"), std::string::npos) << both;
}

}  // namespace
