// SPDX-License-Identifier: MIT
// Placeholder until FTP retrieval lands.
#include "engine/MyParser.h"

void MyParser::FtpGet(const std::string&, const std::string&) {}
int MyParser::FtpProbe(const std::string&) {
    return 0;
}
