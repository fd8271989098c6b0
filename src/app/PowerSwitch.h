// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// The machine's power, as the end of a download switches it off. Called on the
// user-interface thread.
class PowerSwitch {
  public:
    virtual ~PowerSwitch() = default;

    // Asks the system to power the machine off after delaySeconds, telling the logged-in
    // users message meanwhile; running programs are ended by force and nothing restarts.
    // 1 when the system took the request, 0 when it is missing or refused it.
    virtual int PowerOff(const std::string& message, int delaySeconds) = 0;
};
