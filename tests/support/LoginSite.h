// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "support/TestHttpServer.h"

namespace testsupport {

// Sites behind a login, served by a TestHttpServer.
//
// The session site: "/login?user=ann&pass=" + kPassword sets the cookie "sid=" + kSession and
// answers 302 to /index.html; a wrong password gets the form again, with links into the site;
// "/login" is the form, filled in with the right user and password. Every other page (/index.html,
// /a.html, /b.html, /c.html, /d.html, /e.html, linked from each other) needs the cookie and answers
// 302 to /login without it.
//
// The password sites: the pages below /basic/ and /digest/ (index.html and a.html) need
// kUser and kPassword by Basic or Digest authentication (realm "trawlix", qop "auth") and
// answer 401 with the challenge otherwise.
struct LoginSite {
    static constexpr const char* kUser = "ann";
    static constexpr const char* kPassword = "pw-7Zq_secret";
    static constexpr const char* kSession = "s3ss10n";
    static constexpr const char* kPages[] = {"/index.html", "/a.html", "/b.html",
                                             "/c.html",     "/d.html", "/e.html"};

    static void ServeSession(TestHttpServer& server);
    static void ServePasswords(TestHttpServer& server);
    // The form address that logs in with the right password.
    static std::string LoginTarget();
};

}  // namespace testsupport
