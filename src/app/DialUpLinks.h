// SPDX-License-Identifier: MIT
#pragma once

// The machine's dial-up connections, as the end of a download hangs them up. Called on the
// user-interface thread.
class DialUpLinks {
  public:
    virtual ~DialUpLinks() = default;

    // Hangs up every active dial-up connection in the order the system lists them, stopping at
    // the first that cannot be hung up (the ones after it stay up). 1 when every connection
    // found was hung up, also when there was none; 0 when the service is missing, the
    // connections cannot be listed or a hang-up failed.
    virtual int HangUpAll() = 0;
};
