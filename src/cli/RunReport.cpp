// SPDX-License-Identifier: MIT
#include "cli/RunReport.h"

#include <vector>

#include "engine/ElemList.h"

RunReport ReportOf(const ElemList& list) {
    RunReport report;
    for (const auto& element : list) {
        if (element->m_Url.empty()) continue;
        ++report.listed;
        const FetchFailure failure = element->m_nFailure;
        if (element->m_bLoaded) {
            // A re-check that failed keeps the earlier copy, yet the run did not get through.
            if (failure == FetchFailure::Network || failure == FetchFailure::LocalDisk)
                ++report.failedRechecks;
            continue;
        }
        // Left on purpose: neither a failure nor a gap in the copy.
        if (failure == FetchFailure::Left) {
            ++report.left;
            continue;
        }
        ++report.notStored;
        switch (failure) {
            case FetchFailure::Refused:
                ++report.refused;
                break;
            case FetchFailure::Network:
                ++report.network;
                break;
            case FetchFailure::LocalDisk:
                ++report.localDisk;
                break;
            case FetchFailure::Password:
                ++report.password;
                break;
            case FetchFailure::LoginPage:
                ++report.loginPage;
                break;
            case FetchFailure::None:
                ++report.notTried;
                break;
            case FetchFailure::Left:
                break;
        }
    }
    if (!list.empty()) {
        const sElemList& start = *list[0];
        report.startFailed =
            start.m_bDone && !start.m_bLoaded && start.m_nFailure != FetchFailure::Left;
    }
    return report;
}

std::string NotStoredText(const RunReport& report) {
    if (report.notStored == 0) return "";
    std::vector<std::string> reasons;
    const auto add = [&](std::size_t count, const char* what) {
        if (count > 0) reasons.push_back(GroupedCount(count) + " " + what);
    };
    add(report.refused, "refused by the server");
    add(report.network, "failed on the network");
    add(report.localDisk, "could not be written");
    add(report.password, "needed a password");
    add(report.loginPage, "led to a login form");
    add(report.notTried, "not tried");
    std::string text = GroupedCount(report.notStored) + " of " + GroupedCount(report.listed) +
                       " elements could not be fetched";
    for (std::size_t i = 0; i < reasons.size(); ++i) text += (i == 0 ? " (" : ", ") + reasons[i];
    if (!reasons.empty()) text += ")";
    return text;
}

std::vector<std::string> LoginTexts(const RunReport& report, bool hadCredentials) {
    std::vector<std::string> texts;
    if (report.loginPage > 0) {
        texts.push_back("the server asked for a login " + GroupedCount(report.loginPage) +
                        (report.loginPage == 1 ? " time" : " times") +
                        ": those answers were its login form and were not stored (log in "
                        "with a cookie file, --cookies FILE)");
    }
    if (report.password > 0) {
        const std::string count = GroupedCount(report.password);
        texts.push_back(hadCredentials
                            ? "the server refused the user name and password for " + count +
                                  (report.password == 1 ? " element" : " elements")
                            : "the server wants a user name and password for " + count +
                                  (report.password == 1 ? " element" : " elements") +
                                  " (give --user NAME with --password-file FILE or "
                                  "--ask-password)");
    }
    return texts;
}

std::string GroupedCount(std::size_t count) {
    std::string digits = std::to_string(count);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<std::size_t>(i), ",");
    return digits;
}
