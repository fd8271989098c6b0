// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>

// Why an element could not be stored in this run.
enum class FetchFailure : std::uint8_t {
    None,
    Refused,    // the server answered without the body (404, 500, a refused FTP path)
    Network,    // no answer, or the answer broke off before its end
    LocalDisk,  // the local copy could not be written
    Password,   // the server wants a user name and password the run did not have (401)
    LoginPage,  // the server sent the address to a login form instead of its page
    Left,       // robots.txt or a rule of the user's asked for it not to be copied
};

// How one fetch of an element into its local file ended. Whether the copy is whole is decided
// here and nowhere else: every way a transfer can go wrong (a connection that breaks, a limit
// that cuts it, a cancelled or timed-out transfer, a failed write) ends up in these fields.
struct TransferOutcome {
    // The request's result when no body was taken: an HTTP status other than 200, 0 (an
    // unchanged copy, or a request that could not be made), 1 or an internet error number.
    int requestResult = 200;
    bool started = false;      // the body was being copied into a local file
    bool remoteEnded = false;  // the remote side signalled the normal end of the body
    int remoteError = 0;       // internet error number that ended the body early
    int localError = 0;        // errno of the create, write, close or rename that failed
    bool inPlace = false;      // the copied bytes are in the file under the element's name
    bool loginPage = false;    // a redirect led to a login form; nothing was stored
    std::uint64_t received = 0;
    std::uint64_t written = 0;
    std::optional<std::uint64_t> expected;  // the length the answer announced
    bool left = false;                      // a type rule left the answer after its headers

    // The whole body arrived, every byte of it was written, and the file was closed and put
    // in place under its name.
    bool Whole() const;
    FetchFailure Failure() const;
    // The local failure was a lack of space or of inodes: every later write would fail too.
    bool DiskFull() const;
};
