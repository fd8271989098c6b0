// SPDX-License-Identifier: MIT
#include "support/StyleSite.h"

namespace testsupport {

const std::string kTinyPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00"
    "\x00\x02\x08\x02\x00\x00\x00\xfd\xd4\x9a\x73\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63"
    "\xf8\xcf\xc0\x00\x44\x0c\x10\x0a\x00\x1f\xee\x03\xfd\x8b\x5f\x14\xd4\x00\x00\x00\x00\x49"
    "\x45\x4e\x44\xae\x42\x60\x82",
    73);
const std::string kTinyGif(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,"
    "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
    43);

void ServeStyleSite(TestHttpServer& server) {
    const std::string root = server.url("/");
    auto text = [](std::string body, std::string type) {
        return Response{.body = std::move(body), .contentType = std::move(type)};
    };
    server.Serve("/", text("<html><head><title>Start</title>\n"
                           "<link rel=\"stylesheet\" href=\"css/main.css\">\n"
                           "<script src=\"js/app.js\"></script>\n"
                           "</head><body>\n"
                           "<h1 id=\"h\">Start</h1><p class=\"y\" id=\"y\">text</p>\n"
                           "<img id=\"logo\" src=\"" +
                               root +
                               "img/logo.gif\">\n"
                               "<a href=\"docs/operator%3D.html\">operator=</a>\n"
                               "<a href=\"" +
                               root +
                               "docs/\">docs</a>\n"
                               "<a href=\"missing.html\">missing</a>\n"
                               "<div id=\"inline\" style=\"background:url(img/inline.png);"
                               "width:2px;height:2px\"></div>\n"
                               "</body></html>\n",
                           "text/html"));
    server.Serve("/css/main.css", text("@import \"theme.css\";\n"
                                       "body{background:url(../img/bg.png)}\n",
                                       "text/css"));
    server.Serve("/css/theme.css", text("@import url(base.css);\n"
                                        "h1{background-image:url(\"/img/h1.png\");"
                                        "color:rgb(1, 2, 3)}\n",
                                        "text/css"));
    server.Serve("/css/base.css", text(".x{background:url(data:image/png;base64,AAAA)}\n"
                                       ".y{background:url('../img/base.png');color:rgb(4, 5, 6)}\n",
                                       "text/css"));
    server.Serve("/js/app.js",
                 text("document.documentElement.setAttribute('data-script', 'ran');\n",
                      "application/javascript"));
    server.Serve("/docs/operator%3D.html",
                 text("<html><body><a href=\"" + root +
                          "\">home</a><img src=\"../img/logo.gif\"></body></html>\n",
                      "text/html"));
    server.Serve("/docs/", text("<html><body><a href=\"operator%3D.html\">op</a></body></html>\n",
                                "text/html"));
    server.Serve("/img/logo.gif", text(kTinyGif, "image/gif"));
    for (const char* png : {"/img/inline.png", "/img/bg.png", "/img/h1.png", "/img/base.png"})
        server.Serve(png, text(kTinyPng, "image/png"));
}

}  // namespace testsupport
