// SPDX-License-Identifier: MIT
#pragma once

#include <curl/curl.h>

#include <string>

// The numeric text of the address libcurl is about to connect to; empty for other families.
std::string AddressText(const curl_sockaddr* address);
