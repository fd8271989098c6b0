// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class ElemList;

// What a finished run left undone, from the element list once every worker has left it.
struct RunReport {
    std::size_t listed = 0;          // elements with an address
    std::size_t notStored = 0;       // of them, without a stored copy; why:
    std::size_t refused = 0;         //   the server answered without the body (404 and the like)
    std::size_t network = 0;         //   no answer, or the answer broke off
    std::size_t localDisk = 0;       //   the copy could not be written
    std::size_t password = 0;        //   the server wants a user name and password (401)
    std::size_t loginPage = 0;       //   the server sent it to its login form
    std::size_t notTried = 0;        //   the run ended before it was taken
    std::size_t left = 0;            // not copied as robots.txt or a rule asked
    std::size_t failedRechecks = 0;  // stored earlier; this run's check failed on the network
                                     // or the disk
    bool startFailed = false;        // the start element was tried and has no copy

    // The run counts as failed: its start or some element failed for the network or the disk.
    // Answers such as 404 are the site's own and do not fail it.
    bool Failed() const {
        return startFailed || network > 0 || localDisk > 0 || failedRechecks > 0 || password > 0 ||
               loginPage > 0;
    }
};

// Reads the list without ElementLock: no worker may be running.
RunReport ReportOf(const ElemList& list);

// "1,234 of 5,678 elements could not be fetched (...)"; "" when every element was stored.
std::string NotStoredText(const RunReport& report);

// What the login failures of the run were: "" when there were none, else one line for each
// kind ("the server asked for a login N times ...").
std::vector<std::string> LoginTexts(const RunReport& report, bool hadCredentials);

// 1234567 as "1,234,567".
std::string GroupedCount(std::size_t count);
