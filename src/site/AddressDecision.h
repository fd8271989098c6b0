// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "engine/RuleList.h"
#include "site/Settings.h"

class MyParser;

// What decides which addresses a download takes, as a start reads it from the settings: the
// area, kinds of files, depth, trap guards, robots.txt and the take and leave rules. A form
// may hold values not written yet.
struct DecisionSettings {
    int internetArea = setting::InternetArea.defaultValue;
    int fileTypesArea = setting::FileTypesArea.defaultValue;
    int referDepth = setting::ReferDepth.defaultValue;
    int pageRequisites = setting::PageRequisites.defaultValue;
    int followRobots = setting::FollowRobots.defaultValue;
    int maxPathSegments = setting::MaxPathSegments.defaultValue;
    int maxSegmentRepeats = setting::MaxSegmentRepeats.defaultValue;
    std::string rules;  // "Rules", one line
};

// The settings file's values, out of range as they may be: ExplainAddress checks them.
DecisionSettings ReadDecisionSettings();

// The rules of a "Rules" line as a start takes them: a rule that cannot be read ends the list,
// and the message for it goes into problems.
RuleList RulesOf(const std::string& line, std::vector<std::string>& problems);

// The area base a start cuts from its address as the workers will fetch it, so that a typed
// "host.org" yields the host: "//host/", with the folder in area 0; "" for another area.
std::string AreaBaseOf(int area, const std::string& startAddress);

// How a download from startAddress would decide address: a line per test, then the verdict.
// parser holds the download's settings; robots.txt is asked through it, live, only with
// askRobots.
std::vector<std::string> ExplainAddress(MyParser& parser, const std::string& startAddress,
                                        const std::string& address, bool askRobots);
// The same from settings given whole, checked as a start checks them (a line for each value
// replaced comes first). robots.txt is not asked, and nothing else is.
std::vector<std::string> ExplainAddress(const DecisionSettings& settings,
                                        const std::string& startAddress,
                                        const std::string& address);
