// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <string>

#include "site/FrameServices.h"
#include "site/TransferCounters.h"

// The main-window services for the document, without a window: the address "edit" is the
// URL argument (or the start address of an opened document), the statistics timer is the
// once-a-second tick of the CLI's main loop, and messages go to standard error.
class CliFrame final : public FrameServices {
  public:
    explicit CliFrame(std::FILE* messages) : m_messages(messages) {}
    CliFrame(const CliFrame&) = delete;
    CliFrame& operator=(const CliFrame&) = delete;
    ~CliFrame() override;

    std::string AddressText() override { return m_address; }
    void SetAddressText(const std::string& text) override { m_address = text; }
    TransferCounters& Counters() override { return m_counters; }
    void StartStatsTimer() override;
    void StopStatsTimer() override;
    void ShowMessage(const std::string& text) override;

    bool StatsTimerRunning() const;

    static constexpr int kStatsTimerId = 1024;

  private:
    std::FILE* m_messages;
    std::string m_address;
    TransferCounters m_counters;
};
