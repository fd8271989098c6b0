// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// Whether an address a redirect ended at is a login form: its path or query names a log-in
// ("login", "signin", "logon" and their spellings with '-' or '_', or a segment "auth", "sso"
// or "cas"). The host is not looked at: "login.example.org" serving pages is common.
bool LooksLikeLoginAddress(const std::string& address);
