// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/DownloadEvents.h"

namespace testsupport {

// The session status texts a download sent, in order.
class StatusLog : public DownloadEvents {
  public:
    void SessionStatus(const std::string& text) override { texts.push_back(text); }
    std::size_t Count(const std::string& text) const {
        return static_cast<std::size_t>(std::count(texts.begin(), texts.end(), text));
    }
    std::vector<std::string> texts;
};

}  // namespace testsupport
