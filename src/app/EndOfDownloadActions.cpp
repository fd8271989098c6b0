// SPDX-License-Identifier: MIT
#include "app/EndOfDownloadActions.h"

#include "app/DialUpLinks.h"
#include "app/PowerSwitch.h"
#include "engine/Globals.h"
#include "site/Settings.h"

EndOfDownloadActions::EndOfDownloadActions(DialUpLinks& links, PowerSwitch& power)
    : m_links(links), m_power(power) {
    m_wait.setInterval(kPollMs);
    QObject::connect(&m_wait, &QTimer::timeout, [this] { Poll(); });
}

void EndOfDownloadActions::Run() {
    // The hang-up does not wait for the workers: a transfer still running loses its line.
    if (GetSetupInt(setting::DiscAtterDownLoad) != 0) m_links.HangUpAll();
    if (GetSetupInt(setting::ShutAtterDownLoad) == 0) return;
    m_wait.start();
    Poll();
}

void EndOfDownloadActions::Poll() {
    // A download started while the workers were leaving is the user's new wish: no power-off.
    if (DownloadRunning.load() != 0) {
        m_wait.stop();
        return;
    }
    if (LiveWorkerCount.load() != 0) return;
    m_wait.stop();
    m_power.PowerOff(kShutDownMessage, kShutDownDelaySeconds);
}
