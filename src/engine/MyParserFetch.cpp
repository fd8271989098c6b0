// SPDX-License-Identifier: MIT
// Placeholder until the download worker lands.
#include "engine/MyParser.h"

std::int16_t MyParser::FetchElement(const std::string&, const std::string&, std::string&) {
    return -1;
}
int MyParser::RecordElement(ElemList&, const std::string&, const std::string&, std::int32_t) {
    return 0;
}
