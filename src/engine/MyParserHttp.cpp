// SPDX-License-Identifier: MIT
// Placeholder until HTTP retrieval lands.
#include "engine/MyParser.h"

int MyParser::OpenSession() {
    return 0;
}
void MyParser::HttpGet(const std::string&, const std::string&) {}
int MyParser::HttpRequest(const std::string&, const std::string&) {
    return 1;
}
int MyParser::HttpReconnect(const std::string&, const std::string&) {
    return 1;
}
int MyParser::CloseAll() {
    return 1;
}
