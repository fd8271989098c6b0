// SPDX-License-Identifier: MIT
#pragma once

#include <string>

struct TransferCounters;

// What download control needs of the main window: the address text, the counters, the
// message pane and the statistics timer. The desktop main frame and the CLI implement it.
// Called on the user-interface thread only.
class FrameServices {
  public:
    virtual ~FrameServices() = default;
    virtual std::string AddressText() = 0;
    virtual void SetAddressText(const std::string& text) = 0;
    virtual TransferCounters& Counters() = 0;
    virtual void SavePane(int /*pane*/) {}
    virtual void RestorePane(int /*pane*/) {}
    virtual void StartStatsTimer() = 0;
    virtual void StopStatsTimer() = 0;
    // A message box with an OK button.
    virtual void ShowMessage(const std::string& text) = 0;
};
