// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "support/HeadlessChromium.h"

namespace testsupport {

// What a browser shows of a copy of the script-built site (ScriptSite.h) served over HTTP.
struct ScriptSiteShown {
    int menuLinks = 0;  // links of the menu page to the twenty pages, repeats counted
    int pages = 0;      // of the twenty pages, those the menu leads to that show their heading
    int routes = 0;     // of the five routes, those the app's menu leads to that show their text
    std::vector<std::string> missed;  // the pages and routes not shown, and why
};

// site: the address of the copy's folder for the site's host, ending in '/'. The pages and
// routes are reached by the links the browser shows on the menu page and the app's page.
ScriptSiteShown ShownScriptSite(HeadlessChromium& browser, const std::string& site);

}  // namespace testsupport
