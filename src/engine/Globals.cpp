// SPDX-License-Identifier: MIT
#include "engine/Globals.h"

std::mutex ElementLock;
std::atomic<int> DownloadRunning{0};
std::atomic<int> LiveWorkerCount{0};
std::atomic<int> WorkerCount{kMaxWorkers};
std::array<std::atomic<int>, kMaxWorkers> ThreadActivity{};
std::atomic<int> IndexPageCounter{1};
std::atomic<int> SessionTimeOut{0};
std::atomic<int> SessionDelay{0};
std::atomic<int> SessionRetries{0};
std::atomic<int> SessionTransferTimeOut{0};
std::atomic<int> SessionMaxFileKB{0};
std::atomic<int> SessionMaxElements{0};
std::atomic<int> SessionMinBytesPerSecond{0};
std::atomic<int> SessionMaxPathSegments{0};
std::atomic<int> SessionMaxSegmentRepeats{0};
std::atomic<int> SessionFollowStyleSheets{0};
