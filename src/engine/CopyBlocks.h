// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>

#include "engine/DownloadEvents.h"
#include "engine/InternetErrors.h"
#include "engine/LocalFile.h"
#include "engine/RateBudget.h"
#include "engine/TransferOutcome.h"

// Streams a remote file (HTTP request or FTP file: anything with int Read(char*, int)) into
// the local file in blocks of at most blockSize bytes: a step event and the bytes counter per
// block. The copy ends at the remote's end, at its first failure or at the first failed write;
// outcome tells which, and how many bytes came and went. A rate budget, when given, holds
// each block until the download's receive rate has room for it.
template <class Remote>
void CopyBlocks(Remote& remote, LocalFile& local, int blockSize, int worker,
                DownloadEvents* progress, std::atomic<std::int64_t>* bytes,
                TransferOutcome& outcome, RateBudget* rate = nullptr,
                const std::atomic<bool>* abandon = nullptr) {
    char block[4096];
    if (blockSize > static_cast<int>(sizeof block)) blockSize = sizeof block;
    outcome.started = true;
    [[maybe_unused]] std::uint64_t counted = 0;
    try {
        for (;;) {
            const int count = remote.Read(block, blockSize);
            if (count == 0) {
                outcome.remoteEnded = true;
                break;
            }
            outcome.received += static_cast<std::uint64_t>(count);
            if (progress) progress->ThreadStep(worker);
            if (bytes) {
                // The counter counts what came over the network: a compressed body's bytes
                // before they were decoded.
                if constexpr (requires { remote.WireBytes(); }) {
                    const std::uint64_t wire = remote.WireBytes();
                    bytes->fetch_add(static_cast<std::int64_t>(wire - counted));
                    counted = wire;
                } else {
                    bytes->fetch_add(count);
                }
            }
            if (!local.Write(block, static_cast<std::size_t>(count))) {
                outcome.localError = local.Error();
                break;
            }
            outcome.written += static_cast<std::uint64_t>(count);
            if (rate) rate->Take(static_cast<std::uint64_t>(count), abandon);
        }
    } catch (const InternetException& e) {
        outcome.remoteError = e.m_dwError;
    } catch (const std::exception&) {
        outcome.remoteError = kErrorInternetInternal;
    }
    // The end of a compressed stream (a gzip trailer) may decode to no byte at all.
    if constexpr (requires { remote.WireBytes(); }) {
        if (bytes && remote.WireBytes() > counted)
            bytes->fetch_add(static_cast<std::int64_t>(remote.WireBytes() - counted));
    }
}

// Puts the copied file in place when it is whole. A cut or broken body is kept under the
// element's name only when keepPartial (no earlier copy would be lost by it); it is never
// recorded as whole. A failed write leaves nothing behind.
inline void FinishLocalCopy(LocalFile& local, bool keepPartial, TransferOutcome& outcome) {
    if (outcome.localError == 0 && (outcome.Whole() || keepPartial)) {
        if (local.Commit())
            outcome.inPlace = true;
        else
            outcome.localError = local.Error();
    } else {
        local.Discard();
    }
}
