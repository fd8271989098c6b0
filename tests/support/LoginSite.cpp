// SPDX-License-Identifier: MIT
#include "support/LoginSite.h"

#include <map>

#include "support/Md5.h"

namespace testsupport {

namespace {

std::string Links() {
    std::string body = "<html>";
    for (const char* page : LoginSite::kPages)
        body += std::string("<a href=\"") + page + "\">" + page + "</a>";
    return body + "</html>";
}

Response Redirect(const std::string& to, HeaderList extra = {}) {
    extra.emplace_back("Location", to);
    return {.status = 302, .body = "", .headers = extra};
}

std::string Base64(const std::string& text) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < text.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(text[i]) << 16) |
                           (static_cast<unsigned char>(text[i + 1]) << 8) |
                           static_cast<unsigned char>(text[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += digits[(v >> s) & 63];
    }
    if (i + 1 == text.size()) {
        const unsigned v = static_cast<unsigned char>(text[i]) << 16;
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == text.size()) {
        const unsigned v = (static_cast<unsigned char>(text[i]) << 16) |
                           (static_cast<unsigned char>(text[i + 1]) << 8);
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += digits[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// The fields of a Digest Authorization line: name="value" or name=value, comma-separated.
std::map<std::string, std::string> DigestFields(const std::string& line) {
    std::map<std::string, std::string> fields;
    std::size_t at = line.find(' ');
    while (at != std::string::npos && at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == ',')) ++at;
        const std::size_t eq = line.find('=', at);
        if (eq == std::string::npos) break;
        const std::string name = line.substr(at, eq - at);
        std::string value;
        at = eq + 1;
        if (at < line.size() && line[at] == '"') {
            const std::size_t close = line.find('"', at + 1);
            value = line.substr(at + 1, close - at - 1);
            at = close == std::string::npos ? close : close + 1;
        } else {
            const std::size_t comma = line.find(',', at);
            value = line.substr(at, comma - at);
            at = comma;
        }
        fields[name] = value;
    }
    return fields;
}

bool DigestMatches(const Request& request) {
    const std::string line = request.Header("Authorization");
    if (line.rfind("Digest ", 0) != 0) return false;
    auto f = DigestFields(line);
    if (f["username"] != LoginSite::kUser || f["realm"] != "trawlix" || f["nonce"] != "n0nc3")
        return false;
    const std::string ha1 =
        Md5Hex(std::string(LoginSite::kUser) + ":trawlix:" + LoginSite::kPassword);
    const std::string ha2 = Md5Hex(request.method + ":" + f["uri"]);
    const std::string expected =
        Md5Hex(ha1 + ":" + f["nonce"] + ":" + f["nc"] + ":" + f["cnonce"] + ":auth:" + ha2);
    return f["qop"] == "auth" && f["uri"] == request.target && f["response"] == expected;
}

}  // namespace

std::string LoginSite::LoginTarget() {
    return std::string("/login?user=") + kUser + "&pass=" + kPassword;
}

void LoginSite::ServeSession(TestHttpServer& server) {
    // The form a browser fills in and sends as the form address above.
    server.Serve("/login", {.body = std::string("<html><form action=\"/login\">"
                                                "<input name=\"user\" value=\"") +
                                    kUser + "\"><input name=\"pass\" type=\"password\" value=\"" +
                                    kPassword + "\"></form></html>"});
    server.ServeWith(LoginTarget(), [](const Request&) {
        return Redirect("/index.html",
                        {{"Set-Cookie", std::string("sid=") + kSession + "; Path=/; HttpOnly"}});
    });
    server.ServeOthers([](const Request& request) {
        if (request.target.rfind("/login?", 0) == 0)
            return Response{.body = "<html>wrong password " + Links() + "</html>"};
        if (request.Header("Cookie").find(std::string("sid=") + kSession) == std::string::npos)
            return Redirect("/login");
        return Response{.body = Links(), .lastModified = 1'000'000'000};
    });
}

void LoginSite::ServePasswords(TestHttpServer& server) {
    const std::string basic = "Basic " + Base64(std::string(kUser) + ":" + kPassword);
    for (const char* page : {"/basic/index.html", "/basic/a.html"}) {
        server.ServeWith(page, [basic](const Request& request) {
            if (request.Header("Authorization") == basic)
                return Response{.body = "<html><a href=\"a.html\">a</a></html>"};
            return Response{.status = 401,
                            .body = "no",
                            .headers = {{"WWW-Authenticate", "Basic realm=\"trawlix\""}}};
        });
    }
    for (const char* page : {"/digest/index.html", "/digest/a.html"}) {
        server.ServeWith(page, [](const Request& request) {
            if (DigestMatches(request))
                return Response{.body = "<html><a href=\"a.html\">a</a></html>"};
            return Response{.status = 401,
                            .body = "no",
                            .headers = {{"WWW-Authenticate",
                                         "Digest realm=\"trawlix\", qop=\"auth\", nonce=\"n0nc3\", "
                                         "algorithm=MD5"}}};
        });
    }
}

}  // namespace testsupport
