// SPDX-License-Identifier: MIT
#pragma once

#include <string>

class ElemList;

// How a download went, counted over the elements it processed: stored, and failed by kind.
struct DownloadOutcome {
    int stored = 0;
    int refused = 0;  // the server answered with an error
    int network = 0;  // no answer, or the answer broke off
    int disk = 0;     // the copy could not be written
    int Failed() const { return refused + network + disk; }
};

// Counts the elements of list done in this run. The caller holds ElementLock.
DownloadOutcome CountOutcome(const ElemList& list);
// "528 stored, 2 failed (1 refused by the server, 1 on the network)"; "528 stored" when
// nothing failed.
std::string DescribeOutcome(const DownloadOutcome& outcome);
// Why a start that stored nothing failed, from its start element, for a message box: the
// address, the server's answer or the folder. "" when the start element was stored or
// never tried.
std::string StartFailureText(const ElemList& list, const std::string& folder);
