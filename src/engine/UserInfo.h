// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

// The "user:password@" an address may carry before its host.
struct AddressUserInfo {
    std::string address;  // the address without it
    std::string user;     // percent-escapes decoded
    std::string password;
    bool hasPassword = false;
};

// Takes the user part out of an address of the form "scheme://user[:password]@host...";
// nothing when the address carries none.
std::optional<AddressUserInfo> TakeUserInfo(const std::string& address);

// The host and port an HTTP connection for address uses (the port written, else 80, or 443
// for https); false when the address names no server.
bool HttpServerOf(const std::string& address, std::string& host, int& port);
