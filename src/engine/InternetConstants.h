// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// Access types of a session.
inline constexpr int kOpenTypePreconfig = 0;  // the system's proxy settings (the environment)
inline constexpr int kOpenTypeDirect = 1;
inline constexpr int kOpenTypeProxy = 3;

// Session options, each a 4-byte value.
inline constexpr int kOptionConnectTimeout = 2;  // milliseconds
inline constexpr int kOptionConnectRetries = 3;  // connect attempts
inline constexpr int kOptionConnectBackoff = 4;  // milliseconds between attempts

// Request flags. Every answer comes from the server and connections are always reused, so
// the layer accepts these for their meaning and needs no work for them.
inline constexpr std::uint32_t kFlagReload = 0x80000000;
inline constexpr std::uint32_t kFlagExistingConnect = 0x20000000;
inline constexpr std::uint32_t kFlagNoCacheWrite = 0x04000000;
inline constexpr std::uint32_t kFlagTransferBinary = 0x00000002;

// How AddRequestHeaders treats a line whose header name is already in the request.
inline constexpr std::uint32_t kAddReqFlagAddIfNew = 0x10000000;  // keep the first, drop this one
inline constexpr std::uint32_t kAddReqFlagAdd = 0x20000000;       // add it as well
inline constexpr std::uint32_t kAddReqFlagReplace = 0x80000000;   // replace the earlier one

inline constexpr int kDefaultHttpPort = 80;
inline constexpr int kDefaultHttpsPort = 443;
