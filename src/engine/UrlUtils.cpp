// SPDX-License-Identifier: MIT
// Placeholder until the address functions land.
#include "engine/UrlUtils.h"

UrlParts SplitUrl(std::string_view, std::string_view) {
    return {};
}
std::string BuildUrl(const UrlParts&) {
    return {};
}
std::string NormalizeUrl(std::string_view address) {
    return std::string(address);
}
void MakeDirs(const std::string&) {}
int IsHtmlFile(const std::string&) {
    return 0;
}
