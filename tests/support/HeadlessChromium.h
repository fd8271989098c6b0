// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "support/RefusingPort.h"
#include "support/TempDir.h"

namespace testsupport {

// Chromium without a window, held to 127.0.0.1: every other host goes to a proxy that refuses
// the connection and no host name is looked up, nothing is fetched in the background, and
// each page gets a fresh profile of its own.
class HeadlessChromium {
  public:
    // The browser's program, or "" when this machine has none.
    static std::string Program();

    explicit HeadlessChromium(std::string program = Program());

    // The document of each address as the browser holds it once the page has loaded and its
    // scripts and what they fetched have run; "" for one that did not load within timeout.
    // atOnce browsers run side by side.
    std::vector<std::string> Documents(
        const std::vector<std::string>& addresses, int atOnce = 4,
        std::chrono::milliseconds timeout = std::chrono::seconds(30));

  private:
    std::string m_program;
    TempDir m_work;
    RefusingPort m_proxy;
    std::size_t m_pages = 0;  // loaded so far, each with a profile of its own
};

}  // namespace testsupport
