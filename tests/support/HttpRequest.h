// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct Request {
    std::string method{}, target{}, version{};
    HeaderList headers{};  // in order, names as sent
    std::string body{};
    int connectionId = 0;  // 1, 2, ... per accepted TCP connection

    // Value of the first header of that name (case-insensitive), or "" when absent.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
};

// The request line and header lines of a request head (the text before the blank line), or
// nothing when the request line is not "METHOD TARGET [VERSION]".
std::optional<Request> ParseRequestHead(const std::string& head, int connectionId);

bool HasHeader(const HeaderList& headers, const std::string& name);
// Whether a comma-separated header value such as "keep-alive, Upgrade" holds token.
bool HasToken(const std::string& list, const std::string& token);

}  // namespace testsupport
