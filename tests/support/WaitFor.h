// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <functional>

namespace testsupport {

// Polls predicate until it holds or timeout passes; returns its last value.
bool WaitFor(const std::function<bool()>& predicate,
             std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace testsupport
