// SPDX-License-Identifier: MIT
#pragma once

#include "engine/RateBudget.h"
#include "engine/RobotsCache.h"
#include "engine/RuleList.h"
#include "engine/ServerPacing.h"

// How one download treats the servers it copies from and which addresses it takes beyond
// the area: robots.txt, back-off, per-server caps, the receive rate and the user's rules.
// Owned by the document; set up at each start before any worker runs, then shared by its
// workers (the members lock for themselves).
struct DownloadPolicy {
    bool followRobots = true;       // "FollowRobots"
    int retries = 0;                // asks again after 429 and 503 ("RetryNumder")
    int maxRetryWaitSeconds = 120;  // "MaxRetryWaitSeconds"
    RuleList rules;                 // "Rules"
    RobotsCache robots;
    ServerPacing pacing;
    RateBudget rate;
};
