// SPDX-License-Identifier: MIT
#include "support/ScriptSite.h"

#include <algorithm>
#include <cstdio>

#include "support/StyleSite.h"

namespace testsupport {

namespace {

constexpr int kMenuPages = 20;
constexpr int kImages = 8;
constexpr int kRoutes = 5;

Response Typed(std::string body, std::string type) {
    Response response;
    response.body = std::move(body);
    response.contentType = std::move(type);
    return response;
}

std::string Two(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

const char* const kMenuScript = R"(
fetch('nav.json').then((r) => r.json()).then((pages) => {
  const nav = document.getElementById('nav');
  for (const page of pages) {
    const a = document.createElement('a');
    a.href = page.href;
    a.textContent = page.title;
    nav.appendChild(a);
  }
});
)";

const char* const kGalleryScript = R"(
const seen = new IntersectionObserver((entries) => {
  for (const entry of entries) {
    if (!entry.isIntersecting) continue;
    entry.target.src = 'img/g' + entry.target.dataset.n + '.gif';
    seen.unobserve(entry.target);
  }
});
document.querySelectorAll('img.lazy').forEach((img) => seen.observe(img));
)";

const char* const kAppScript = R"(
const routes = ['r1', 'r2', 'r3', 'r4', 'r5'];
const nav = document.getElementById('menu');
for (const route of routes) {
  const a = document.createElement('a');
  a.href = '/spa/' + route;
  a.textContent = route;
  nav.appendChild(a);
}
function show(path) {
  const m = /\/spa\/(r\d)$/.exec(path);
  const view = document.getElementById('view');
  if (!m) { view.textContent = 'Home'; return; }
  fetch('/spa/data/' + m[1] + '.json').then((r) => r.json()).then((d) => {
    view.innerHTML = '<h1>' + d.title + '</h1><p>' + d.text + '</p>';
  });
}
nav.addEventListener('click', (event) => {
  const a = event.target.closest('a');
  if (!a) return;
  event.preventDefault();
  history.pushState({}, '', a.href);
  show(location.pathname);
});
show(location.pathname);
)";

}  // namespace

void ServeScriptSite(TestHttpServer& server, const std::string& outside) {
    std::string outsideScript;
    if (!outside.empty()) {
        outsideScript = "<script>new Image().src = '" + outside + "/beacon.gif'; fetch('" +
                        outside + "/api').catch(() => {});</script>";
    }
    server.Serve("/index.html",
                 Typed("<!DOCTYPE html><html><body><h1>Home</h1><img src=\"logo.gif\">\n"
                       "<a href=\"plain.html\">Plain</a> <a href=\"menu.html\">Menu</a>\n"
                       "<a href=\"gallery.html\">Gallery</a> <a href=\"spa/index.html\">App</a>\n" +
                           outsideScript + "</body></html>",
                       "text/html"));
    server.Serve("/plain.html",
                 Typed("<html><body><p>plain</p><a href=\"index.html\">Home</a></body></html>",
                       "text/html"));
    server.Serve("/logo.gif", Typed(kTinyGif, "image/gif"));

    server.Serve("/menu.html", Typed("<!DOCTYPE html><html><body><nav id=\"nav\"></nav>"
                                     "<script src=\"menu.js\"></script></body></html>",
                                     "text/html"));
    server.Serve("/menu.js", Typed(kMenuScript, "text/javascript"));
    std::string nav = "[";
    for (int i = 1; i <= kMenuPages; ++i) {
        if (i > 1) nav += ",";
        nav += "{\"href\":\"pages/p" + Two(i) + ".html\",\"title\":\"Page " + Two(i) + "\"}";
        server.Serve("/pages/p" + Two(i) + ".html",
                     Typed("<html><body><h1>Page " + Two(i) +
                               "</h1><a href=\"../menu.html\">Menu</a></body></html>",
                           "text/html"));
    }
    server.Serve("/nav.json", Typed(nav + "]", "application/json"));

    std::string gallery = "<!DOCTYPE html><html><body>";
    for (int i = 1; i <= kImages; ++i) {
        gallery += "<div style=\"height:1500px\">section " + std::to_string(i) + "</div>";
        gallery +=
            "<img class=\"lazy\" width=\"50\" height=\"50\" data-n=\"" + std::to_string(i) + "\">";
        server.Serve("/img/g" + std::to_string(i) + ".gif", Typed(kTinyGif, "image/gif"));
    }
    server.Serve(
        "/gallery.html",
        Typed(gallery + "<script>" + kGalleryScript + "</script></body></html>", "text/html"));

    const std::string shell =
        "<!DOCTYPE html><html><body><nav id=\"menu\"></nav><main id=\"view\"></main>"
        "<script src=\"/spa/app.js\"></script></body></html>";
    server.Serve("/spa/index.html", Typed(shell, "text/html"));
    server.Serve("/spa/app.js", Typed(kAppScript, "text/javascript"));
    for (int i = 1; i <= kRoutes; ++i) {
        const std::string n = std::to_string(i);
        server.Serve("/spa/r" + n, Typed(shell, "text/html"));
        server.Serve(
            "/spa/data/r" + n + ".json",
            Typed("{\"title\":\"Route " + n + "\",\"text\":\"" + ScriptRouteText(i) + "\"}",
                  "application/json"));
    }
}

std::vector<std::string> ScriptSiteFiles(bool withScripts) {
    std::vector<std::string> files = {"index.html", "plain.html",   "logo.gif",       "menu.html",
                                      "menu.js",    "gallery.html", "spa/index.html", "spa/app.js"};
    if (withScripts) {
        files.push_back("nav.json");
        for (int i = 1; i <= kMenuPages; ++i) files.push_back("pages/p" + Two(i) + ".html");
        for (int i = 1; i <= kImages; ++i) files.push_back("img/g" + std::to_string(i) + ".gif");
        for (int i = 1; i <= kRoutes; ++i) {
            files.push_back("spa/r" + std::to_string(i));
            files.push_back("spa/data/r" + std::to_string(i) + ".json");
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string ScriptRouteText(int route) {
    return "Content of route " + std::to_string(route);
}

}  // namespace testsupport
