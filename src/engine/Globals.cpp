// SPDX-License-Identifier: MIT
#include "engine/Globals.h"

std::mutex ElementLock;
std::atomic<int> DownloadRunning{0};
std::atomic<int> LiveWorkerCount{0};
std::atomic<int> WorkerCount{kMaxWorkers};
ActivityTable ThreadActivity{};
std::atomic<int> IndexPageCounter{1};
std::atomic<int> SessionTimeOut{0};
std::atomic<int> SessionDelay{0};
std::atomic<int> SessionRetries{0};
