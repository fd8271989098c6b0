// SPDX-License-Identifier: MIT
#pragma once

#include <QTimer>

class DialUpLinks;
class PowerSwitch;

// What follows the stop of the running documents when a download has ended, as the settings
// read at that moment ask: hang up the dial-up connections at once, then, once every worker
// has left its loop, power the machine off. The wait for the workers polls from a timer so
// that the window keeps working meanwhile. User-interface thread only.
class EndOfDownloadActions {
  public:
    EndOfDownloadActions(DialUpLinks& links, PowerSwitch& power);
    EndOfDownloadActions(const EndOfDownloadActions&) = delete;
    EndOfDownloadActions& operator=(const EndOfDownloadActions&) = delete;

    void Run();
    // A power-off waits for the workers still finishing their element.
    bool WaitingForWorkers() const { return m_wait.isActive(); }

    static constexpr const char* kShutDownMessage = "Download ended. Waiting shut down";
    static constexpr int kShutDownDelaySeconds = 60;
    static constexpr int kPollMs = 100;

  private:
    void Poll();

    DialUpLinks& m_links;
    PowerSwitch& m_power;
    QTimer m_wait;
};
