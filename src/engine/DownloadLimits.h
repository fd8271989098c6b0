// SPDX-License-Identifier: MIT
#pragma once

// The limits of one download beyond the shared connect rules (time-out, delay, retries): read
// once from the settings when the download starts and copied into each of its workers, so a
// worker never sees two downloads' values mixed. All zero, as a worker made without a
// download has them, means every limit lifted, style sheets not followed and no compression asked
// for.
struct DownloadLimits {
    int transferTimeOut = 0;    // seconds one transfer may take
    int maxFileKB = 0;          // the largest answer stored, in KB
    int maxElements = 0;        // the most elements a download lists
    int minBytesPerSecond = 0;  // the slowest body kept going; 0 means one byte a second
    int maxPathSegments = 0;    // trap guards on listed addresses
    int maxSegmentRepeats = 0;
    bool followStyleSheets = false;  // style sheets and page styles are scanned for references
    bool compression = false;        // answers are asked for compressed
};
