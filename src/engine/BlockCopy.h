// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <exception>

#include "engine/DownloadEvents.h"

// Streams a remote file (HTTP request or FTP file: anything with int Read(char*, int)) into
// the local file in blocks of at most blockSize bytes: a step event and the bytes counter per
// block. A transfer that fails or a full disk ends it; what was written so far stays.
template <class Remote>
void CopyBlocks(Remote& remote, std::FILE* local, int blockSize, int worker,
                DownloadEvents* progress, std::atomic<int>* bytes) {
    char block[4096];
    if (blockSize > static_cast<int>(sizeof block)) blockSize = sizeof block;
    try {
        for (;;) {
            const int count = remote.Read(block, blockSize);
            if (count == 0) break;
            if (progress) progress->ThreadStep(worker);
            if (std::fwrite(block, 1, static_cast<std::size_t>(count), local) !=
                static_cast<std::size_t>(count)) {
                break;
            }
            if (bytes) bytes->fetch_add(count);
        }
    } catch (const std::exception&) {
    }
}
