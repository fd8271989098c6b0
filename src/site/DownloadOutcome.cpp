// SPDX-License-Identifier: MIT
#include "site/DownloadOutcome.h"

#include "engine/ElemList.h"

DownloadOutcome CountOutcome(const ElemList& list) {
    DownloadOutcome outcome;
    for (const auto& element : list) {
        if (element->m_bDone == 0) continue;
        switch (element->m_nFailure) {
            case FetchFailure::None:
                if (element->m_bLoaded != 0) ++outcome.stored;
                break;
            case FetchFailure::Refused:
            case FetchFailure::Password:
            case FetchFailure::LoginPage:
                ++outcome.refused;
                break;
            case FetchFailure::Left:
                break;  // left out on purpose: no failure
            case FetchFailure::Network:
                ++outcome.network;
                break;
            case FetchFailure::LocalDisk:
                ++outcome.disk;
                break;
        }
    }
    return outcome;
}

std::string DescribeOutcome(const DownloadOutcome& outcome) {
    std::string text = std::to_string(outcome.stored) + " stored";
    if (outcome.Failed() == 0) return text;
    text += ", " + std::to_string(outcome.Failed()) + " failed (";
    std::string kinds;
    const auto add = [&kinds](int count, const char* what) {
        if (count == 0) return;
        if (!kinds.empty()) kinds += ", ";
        kinds += std::to_string(count) + " " + what;
    };
    add(outcome.refused, "refused by the server");
    add(outcome.network, "on the network");
    add(outcome.disk, "not written to the disk");
    return text + kinds + ")";
}

std::string StartFailureText(const ElemList& list, const std::string& folder) {
    // An empty list was never tried (no workers); the address was checked before the start.
    if (list.empty()) return "";
    const sElemList* start = list.begin()->get();
    if (start->m_bLoaded != 0 || start->m_bDone == 0) return "";
    const std::string& address = start->m_Url;
    switch (start->m_nFailure) {
        case FetchFailure::None:
            return "";
        case FetchFailure::Refused:
            if (start->m_nResult >= 100 && start->m_nResult < 600)
                return "Nothing could be copied from " + address + ": the server answered " +
                       std::to_string(start->m_nResult) + ".";
            return "Nothing could be copied from " + address + ": the address is not valid.";
        case FetchFailure::Network:
            return "Nothing could be copied from " + address + ": the server did not answer.";
        case FetchFailure::LocalDisk:
            return "Nothing could be copied from " + address + ": the folder " + folder +
                   " cannot be written.";
        case FetchFailure::Password:
            return "Nothing could be copied from " + address +
                   ": the server asks for a user name and password.";
        case FetchFailure::LoginPage:
            return "Nothing could be copied from " + address +
                   ": the server answered with its login page.";
        case FetchFailure::Left:
            return "Nothing was copied from " + address +
                   ": robots.txt or a rule leaves the address out.";
    }
    return "";
}
