// SPDX-License-Identifier: MIT
#include "support/ScriptSiteShown.h"

#include <map>
#include <regex>

#include "support/ScriptSite.h"

namespace testsupport {

namespace {

constexpr int kMenuPages = 20;
constexpr int kRoutes = 5;

// href resolved against the page at base, for the plain links the copy holds.
std::string Resolve(const std::string& base, const std::string& href) {
    if (href.find("://") != std::string::npos) return href;
    const std::size_t origin = base.find('/', base.find("://") + 3);
    std::string path =
        href.starts_with('/') ? href : base.substr(origin, base.rfind('/') + 1 - origin) + href;
    std::vector<std::string> parts;
    for (std::size_t at = 1; at <= path.size();) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        const std::string part = path.substr(at, slash - at);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (part != "." && (slash < path.size() || !part.empty())) {
            parts.push_back(part);
        }
        at = slash + 1;
    }
    std::string resolved = base.substr(0, origin);
    for (const std::string& part : parts) resolved += "/" + part;
    if (path.ends_with('/')) resolved += '/';
    return resolved;
}

// Each link's address by the number in its text (text: a pattern with one number group).
std::map<int, std::string> LinksByNumber(const std::string& document, const std::string& base,
                                         const std::string& text, int* count = nullptr) {
    std::map<int, std::string> links;
    const std::regex link("<a href=\"([^\"]*)\">" + text + "</a>");
    for (auto it = std::sregex_iterator(document.begin(), document.end(), link);
         it != std::sregex_iterator(); ++it) {
        links.emplace(std::stoi((*it)[2]), Resolve(base, (*it)[1]));
        if (count) ++*count;
    }
    return links;
}

}  // namespace

ScriptSiteShown ShownScriptSite(HeadlessChromium& browser, const std::string& site) {
    ScriptSiteShown shown;
    const std::string menu = site + "menu.html";
    const std::string app = site + "spa/index.html";
    const std::vector<std::string> starts = browser.Documents({menu, app});
    const std::map<int, std::string> pages =
        LinksByNumber(starts[0], menu, "Page (\\d\\d)", &shown.menuLinks);
    const std::map<int, std::string> routes = LinksByNumber(starts[1], app, "r(\\d)");

    // Every page and route in one go, each checked for its own text.
    std::vector<std::string> addresses;
    std::vector<std::string> texts;
    std::vector<int*> counts;
    const auto want = [&](const std::map<int, std::string>& links, int n, const std::string& name,
                          const std::string& text, int* count) {
        const auto found = links.find(n);
        if (found == links.end()) {
            shown.missed.push_back(name + ": no link to it");
            return;
        }
        addresses.push_back(found->second);
        texts.push_back(text);
        counts.push_back(count);
    };
    for (int n = 1; n <= kMenuPages; ++n) {
        const std::string title = std::string(n < 10 ? "Page 0" : "Page ") + std::to_string(n);
        want(pages, n, title, "<h1>" + title + "</h1>", &shown.pages);
    }
    for (int n = 1; n <= kRoutes; ++n)
        want(routes, n, "route " + std::to_string(n), ScriptRouteText(n), &shown.routes);
    const std::vector<std::string> documents = browser.Documents(addresses);
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        if (documents[i].find(texts[i]) != std::string::npos)
            ++*counts[i];
        else
            shown.missed.push_back(addresses[i] + ": no \"" + texts[i] + "\"");
    }
    return shown;
}

}  // namespace testsupport
