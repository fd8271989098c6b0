// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

#include "site/FrameServices.h"
#include "site/TransferCounters.h"

// What one document's download control sees of the main window: its own start address, its
// own counters and its own message text, which the main window shows while the document's
// window is the active one. Timer and message boxes are the main window's. User-interface
// thread only, apart from the counters, which the workers increase.
class DocumentFrame : public FrameServices {
  public:
    explicit DocumentFrame(FrameServices& main) : m_main(main) {}

    std::string AddressText() override { return m_address; }
    // Also tells the main window, which shows it when this is the active document.
    void SetAddressText(const std::string& text) override;
    // What the user typed while this document was the active one; tells nobody.
    void KeepAddressText(const std::string& text) { m_address = text; }
    TransferCounters& Counters() override { return m_counters; }
    void SavePane(int pane) override;
    void RestorePane(int pane) override;
    void StartStatsTimer() override { m_main.StartStatsTimer(); }
    void StopStatsTimer() override { m_main.StopStatsTimer(); }
    void ShowMessage(const std::string& text) override { m_main.ShowMessage(text); }

    // The text of the message pane for this document: the last status of its workers, or
    // how its download ended.
    const std::string& Message() const { return m_message; }
    void SetMessage(const std::string& text);
    // Called after the address or the message changed.
    void SetOnChange(std::function<void()> handler) { m_onChange = std::move(handler); }

  private:
    void Changed();

    FrameServices& m_main;
    TransferCounters m_counters;
    std::string m_address;
    std::string m_message;
    std::string m_savedMessage;
    std::function<void()> m_onChange;
};
