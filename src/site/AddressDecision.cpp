// SPDX-License-Identifier: MIT
#include "site/AddressDecision.h"

#include "engine/DownloadPolicy.h"
#include "engine/MyParser.h"
#include "engine/UrlUtils.h"
#include "engine/UserInfo.h"

DecisionSettings ReadDecisionSettings() {
    return DecisionSettings{
        .internetArea = GetSetupInt(setting::InternetArea),
        .fileTypesArea = GetSetupInt(setting::FileTypesArea),
        .referDepth = GetSetupInt(setting::ReferDepth),
        .pageRequisites = GetSetupInt(setting::PageRequisites),
        .followRobots = GetSetupInt(setting::FollowRobots),
        .maxPathSegments = GetSetupInt(setting::MaxPathSegments),
        .maxSegmentRepeats = GetSetupInt(setting::MaxSegmentRepeats),
        .rules = GetSetupText(setting::Rules.key, ""),
    };
}

RuleList RulesOf(const std::string& line, std::vector<std::string>& problems) {
    std::string problem;
    RuleList rules = RuleList::FromLine(line, problem);
    if (!problem.empty())
        problems.push_back("\"Rules\": " + problem + "; the rules after it are not used");
    return rules;
}

std::string AreaBaseOf(int area, const std::string& startAddress) {
    if (area < 0 || area > 2) return {};
    const std::string normalized = NormalizeUrl(startAddress);
    const UrlParts parts = SplitUrl(normalized, normalized);
    return area == 0 ? parts.host + parts.directory : parts.host;
}

std::vector<std::string> ExplainAddress(MyParser& parser, const std::string& startAddress,
                                        const std::string& address, bool askRobots) {
    const std::string asked = NormalizeUrl(address);
    return parser.Explain(asked, asked == NormalizeUrl(startAddress), askRobots);
}

std::vector<std::string> ExplainAddress(const DecisionSettings& settings,
                                        const std::string& startAddress,
                                        const std::string& address) {
    // A start takes a user and password out of its address before it cuts the area base.
    const auto info = TakeUserInfo(startAddress);
    const std::string start = info ? info->address : startAddress;
    std::vector<std::string> problems;
    const auto check = [&](const IntSetting& row, int value) {
        std::string problem;
        value = ValueInRange(row, value, problem);
        if (!problem.empty()) problems.push_back(std::move(problem));
        return value;
    };
    MyParser parser;
    DownloadPolicy policy;
    parser.m_Area = check(setting::InternetArea, settings.internetArea);
    parser.m_FileTypes = check(setting::FileTypesArea, settings.fileTypesArea);
    parser.m_MaxDepth = static_cast<std::uint16_t>(check(setting::ReferDepth, settings.referDepth));
    parser.m_Limits.maxPathSegments = check(setting::MaxPathSegments, settings.maxPathSegments);
    parser.m_Limits.maxSegmentRepeats =
        check(setting::MaxSegmentRepeats, settings.maxSegmentRepeats);
    parser.m_PageRequisites = check(setting::PageRequisites, settings.pageRequisites);
    policy.followRobots = check(setting::FollowRobots, settings.followRobots) != 0;
    policy.rules = RulesOf(settings.rules, problems);
    parser.m_AreaBase = AreaBaseOf(parser.m_Area, start);
    parser.m_pPolicy = &policy;
    std::vector<std::string> lines = ExplainAddress(parser, start, address, false);
    lines.insert(lines.begin(), problems.begin(), problems.end());
    return lines;
}
