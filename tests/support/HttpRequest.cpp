// SPDX-License-Identifier: MIT
#include "support/HttpRequest.h"

#include "base/AsciiText.h"

namespace testsupport {
namespace {

std::string Trim(std::string_view text) {
    return std::string(ascii::Trim(text));
}

}  // namespace

bool HasToken(const std::string& list, const std::string& token) {
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        std::size_t a = list.find_first_not_of(" \t", start);
        std::size_t b = list.find_last_not_of(" \t", end == 0 ? 0 : end - 1);
        if (a != std::string::npos && a < end && b != std::string::npos && b >= a &&
            ascii::EqualsNoCase(list.substr(a, b - a + 1), token)) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

bool HasHeader(const HeaderList& headers, const std::string& name) {
    for (const auto& [key, value] : headers) {
        if (ascii::EqualsNoCase(key, name)) return true;
    }
    return false;
}

std::string Request::Header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (ascii::EqualsNoCase(key, name)) return value;
    }
    return "";
}

bool Request::HasHeader(const std::string& name) const {
    return testsupport::HasHeader(headers, name);
}

std::optional<Request> ParseRequestHead(const std::string& head, int connectionId) {
    Request request;
    request.connectionId = connectionId;
    std::size_t lineEnd = head.find('\n');
    const std::string requestLine = Trim(head.substr(0, lineEnd));
    const std::size_t sp1 = requestLine.find(' ');
    // Splitting at the first and last space keeps inner spaces in the target: "GET /a b HTTP/1.1"
    // asks for "/a b". With a single space both positions agree and the version becomes HTTP/0.9.
    const std::size_t sp2 = requestLine.rfind(' ');
    if (sp1 == std::string::npos) return std::nullopt;
    request.method = requestLine.substr(0, sp1);
    if (sp2 > sp1) {
        request.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
        request.version = requestLine.substr(sp2 + 1);
    } else {
        request.target = requestLine.substr(sp1 + 1);
        request.version = "HTTP/0.9";
    }
    while (lineEnd != std::string::npos) {
        const std::size_t start = lineEnd + 1;
        lineEnd = head.find('\n', start);
        const std::string line =
            head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const std::size_t colon = line.find(':');
        // Lines without a colon are dropped; lineEnd has already moved on, so the loop still
        // advances.
        if (colon == std::string::npos) continue;
        request.headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
    }

    return request;
}

}  // namespace testsupport
