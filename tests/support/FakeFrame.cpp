// SPDX-License-Identifier: MIT
#include "support/FakeFrame.h"

#include <ctime>

#include "engine/ElemList.h"

namespace testsupport {

void EventRecorder::ElementFetched(const FetchedElement& fetched) {
    std::lock_guard lock(m_mutex);
    m_fetched.push_back(fetched.url);
    m_events.push_back({"fetched", 0, 0, fetched.url});
}

std::int64_t InstantSleepClock::Now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace testsupport
