// SPDX-License-Identifier: MIT
#include "support/FakeFrame.h"

#include <ctime>

#include "engine/ElemList.h"

namespace testsupport {

void EventRecorder::ElementFetched(sElemList* element) {
    std::lock_guard lock(m_mutex);
    m_fetched.push_back(element->m_Url);
    m_events.push_back({"fetched", 0, 0, element->m_Url});
}

std::int64_t InstantSleepClock::Now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace testsupport
