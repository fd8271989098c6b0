// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/DownloadEvents.h"
#include "site/FrameServices.h"
#include "site/TransferCounters.h"

namespace testsupport {

// The main window's services as the document sees them, with an address the test types.
class FakeFrame : public FrameServices {
  public:
    std::string address;
    TransferCounters counters;
    int timerStarts = 0;
    int timerStops = 0;
    std::vector<std::string> messages;

    std::string AddressText() override { return address; }
    void SetAddressText(const std::string& text) override { address = text; }
    TransferCounters& Counters() override { return counters; }
    void StartStatsTimer() override { ++timerStarts; }
    void StopStatsTimer() override { ++timerStops; }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
};

// Records every event, from any thread.
class EventRecorder : public DownloadEvents {
  public:
    struct Event {
        std::string kind;
        int worker = 0;
        int value = 0;
        std::string text;
    };

    void SessionStatus(const std::string& text) override { Add({"status", 0, 0, text}); }
    void ThreadRange(int worker, int range) override { Add({"range", worker, range, {}}); }
    void ThreadReset(int worker) override { Add({"reset", worker, 0, {}}); }
    void ThreadStep(int worker) override { Add({"step", worker, 0, {}}); }
    void ThreadText(int worker, const std::string& text) override {
        Add({"text", worker, 0, text});
    }
    void ElementFetched(const FetchedElement& fetched) override;

    std::vector<Event> Events() const {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    std::vector<std::string> FetchedUrls() const {
        std::lock_guard lock(m_mutex);
        return m_fetched;
    }

  private:
    void Add(Event event) {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
    }

    mutable std::mutex m_mutex;
    std::vector<Event> m_events;
    std::vector<std::string> m_fetched;
};

// Real time for "now", but sleeps of the start spacing and other fixed waits return at once,
// so tests do not wait for them. Installed for the life of the object.
class InstantSleepClock : public Clock {
  public:
    InstantSleepClock() { SetClock(this); }
    ~InstantSleepClock() override { SetClock(nullptr); }
    std::int64_t Now() override;
    void SleepFor(std::chrono::milliseconds duration) override { slept += duration.count(); }

    std::atomic<std::int64_t> slept{0};
};

}  // namespace testsupport
