// SPDX-License-Identifier: MIT
#pragma once

#include <future>

namespace testsupport {

// Holds answers back until the test opens it; it opens when it goes, so that a failed test
// never leaves a server thread waiting.
struct Gate {
    std::promise<void> promise;
    std::shared_future<void> opened = promise.get_future().share();
    bool open = false;
    void Open() {
        if (!open) promise.set_value();
        open = true;
    }
    ~Gate() { Open(); }
};

}  // namespace testsupport
