// SPDX-License-Identifier: MIT
#include "engine/MyParser.h"

#include <cstring>

// Zeroes the parse buffer on construction; destruction closes the parse file, then the connections
// and session.
MyParser::MyParser() {
    std::memset(m_Buffer, 0, sizeof m_Buffer);
}

MyParser::~MyParser() {
    CloseParseFile();
    CloseAll();
}
