// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

struct sElemList;

// The fields of an element just recorded as stored, copied under ElementLock when it was
// recorded: a receiver on another thread never reads the record itself, which a worker may
// change meanwhile. element names the record only, as a key; it is not to be dereferenced
// outside ElementLock.
struct FetchedElement {
    sElemList* element = nullptr;
    std::string url;
    std::string localPath;
    int loaded = 0;
};

// What the front ends show after the text of a worker that waits on a slow server.
inline constexpr std::string_view kSlowServerNote = " - waiting on a slow server";

// What the engine tells a front end. Every call is made on a worker's own thread, must not
// block, and carries copies of its texts. The desktop program queues each call to the
// receiving widget; the CLI draws its progress display; tests record them. A receiver that
// is not interested in an event leaves its default.
class DownloadEvents {
  public:
    virtual ~DownloadEvents() = default;
    // WM_SESSION_STATUS: a connection status text, at most 511 characters.
    virtual void SessionStatus(const std::string& /*text*/) {}
    // WM_THREAD_RANGE: expected length of the transfer divided by 4096.
    virtual void ThreadRange(int /*worker*/, int /*range*/) {}
    // WM_THREAD_RESET: the transfer ended, normally or not.
    virtual void ThreadReset(int /*worker*/) {}
    // WM_THREAD_STEP: one block of at most 4095 bytes arrived.
    virtual void ThreadStep(int /*worker*/) {}
    // WM_THREAD_TEXT: the text to show for the worker.
    virtual void ThreadText(int /*worker*/, const std::string& /*text*/) {}
    // The worker's transfer is waiting on a slow server (true), or its bytes flow again
    // (false). The worker's next ThreadText or ThreadReset ends the waiting as well.
    virtual void ThreadWaiting(int /*worker*/, bool /*waiting*/) {}
    // WM_ELEMENT_FETCHED: the element just recorded as stored.
    virtual void ElementFetched(const FetchedElement& /*fetched*/) {}
    // A write into the download folder failed for lack of space or inodes: the download
    // cannot go on. message names the folder and the system's reason. Sent to the status
    // receiver, once by every worker that meets the failure.
    virtual void DiskFull(const std::string& /*message*/) {}
    // The server host:port answered 401: it wants a user name and password the download did
    // not have or that it refused. Sent to the status receiver with every such answer.
    virtual void PasswordWanted(const std::string& /*host*/, int /*port*/) {}
};
