// SPDX-License-Identifier: MIT
// Placeholder until the reference scanner lands.
#include "engine/MyParser.h"

int MyParser::ParseFile(const std::string&, const std::string&, const std::string&) {
    return -1;
}
int MyParser::NextTagLink(std::string&, const std::string&, const std::string&,
                          const std::string&) {
    return 0;
}
int MyParser::FindTagLink(const std::string&, std::string&, const std::string&, const std::string&,
                          const std::string&) {
    return 0;
}
void MyParser::AddLink(const std::string&, const std::string&, const std::string&,
                       const std::string&) {}
int MyParser::IsWantedType(const std::string&, const std::string&) const {
    return 0;
}
int MyParser::IsInList(const ElemList&, const std::string&) {
    return 0;
}
int MyParser::OpenParseFile(const std::string&) {
    return 0;
}
int MyParser::FillBuffer() {
    return 0;
}
void MyParser::CloseParseFile() {}
