// SPDX-License-Identifier: MIT
// What the engine asks of robots.txt and of pages that ask not to be followed, and the
// explanation of an address's decision.
#include <chrono>

#include "base/AsciiText.h"
#include "engine/DownloadEvents.h"
#include "engine/DownloadPolicy.h"
#include "engine/DownloadSession.h"
#include "engine/HttpConnection.h"
#include "engine/HttpFile.h"
#include "engine/InternetSession.h"
#include "engine/MyParser.h"
#include "engine/MySession.h"
#include "engine/UrlResolver.h"
#include "engine/UrlUtils.h"

namespace {

// The value of attribute name in a tag's text ("meta name=robots content='a, b'"), "" when
// the tag has none.
std::string_view AttributeValue(std::string_view tag, std::string_view name) {
    std::size_t from = 0;
    while ((from = ascii::FindNoCase(tag, name, from)) != std::string_view::npos) {
        const bool startsWord = from > 0 && ascii::IsBlank(tag[from - 1]);
        std::size_t i = from + name.size();
        from = i;
        if (!startsWord) continue;
        while (i < tag.size() && ascii::IsBlank(tag[i])) ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && ascii::IsBlank(tag[i])) ++i;
        if (i >= tag.size()) return {};
        if (tag[i] == '"' || tag[i] == '\'') {
            const std::size_t end = tag.find(tag[i], i + 1);
            return tag.substr(i + 1, end == std::string_view::npos ? end : end - i - 1);
        }
        std::size_t end = i;
        while (end < tag.size() && !ascii::IsBlank(tag[end])) ++end;
        return tag.substr(i, end - i);
    }
    return {};
}

// A robots directive list ("noindex, nofollow") that forbids following.
bool SaysNoFollow(std::string_view directives) {
    for (std::size_t start = 0; start <= directives.size();) {
        std::size_t end = directives.find(',', start);
        if (end == std::string_view::npos) end = directives.size();
        std::string_view item = ascii::Trim(directives.substr(start, end - start));
        // "trawlix: nofollow" names its crawler; one named for another crawler is not ours.
        if (const std::size_t colon = item.find(':'); colon != std::string_view::npos) {
            if (!ascii::EqualsNoCase(ascii::Trim(item.substr(0, colon)), "trawlix")) {
                start = end + 1;
                continue;
            }
            item = ascii::Trim(item.substr(colon + 1));
        }
        if (ascii::EqualsNoCase(item, "nofollow") || ascii::EqualsNoCase(item, "none")) return true;
        start = end + 1;
    }
    return false;
}

// What robots.txt is asked about: the path and query of the address, without a fragment.
std::string_view PathAndQuery(std::string_view address) {
    const std::size_t scheme = address.find("://");
    if (scheme == std::string_view::npos) return "/";
    const std::size_t slash = address.find_first_of("/?#", scheme + 3);
    if (slash == std::string_view::npos) return "/";
    std::string_view path = address.substr(slash);
    path = path.substr(0, path.find('#'));
    return path.empty() || path[0] != '/' ? std::string_view("/") : path;
}

}  // namespace

bool MyParser::IsNoFollowMeta(std::string_view tag) {
    if (!ascii::StartsWithNoCase(tag, "meta") || tag.size() < 5 || !ascii::IsBlank(tag[4]))
        return false;
    const std::string_view name = AttributeValue(tag, "name");
    if (!ascii::EqualsNoCase(name, "robots") && !ascii::EqualsNoCase(name, "trawlix")) return false;
    return SaysNoFollow(AttributeValue(tag, "content"));
}

bool MyParser::HeaderSaysNoFollow(std::string_view robotsTag) {
    return SaysNoFollow(robotsTag);
}

RobotsCache::Answer MyParser::FetchRobots(const std::string& server) {
    RobotsCache::Answer answer;
    if (!m_pSession && !OpenSession()) return answer;
    HttpConnection* connection = nullptr;
    HttpFile* file = nullptr;
    try {
        connection = m_pSession->GetHttpConnection(server);
        TransferLimits limits = connection->GetTransferLimits();
        limits.maxBodyBytes = RobotsTxt::kMaxBytes;
        connection->SetTransferLimits(limits);
        file = connection->OpenRequest("GET", "/robots.txt", nullptr,
                                       static_cast<std::uintptr_t>(m_Index), nullptr, nullptr,
                                       kFlagReload | kFlagNoCacheWrite | kFlagTransferBinary);
        // The user's header lines go with every request of the download, this one included.
        if (const DownloadSession* download = m_pSession->GetDownloadSession()) {
            for (const std::string& line : download->ExtraHeaders())
                file->AddRequestHeaders(line, kAddReqFlagAddIfNew);
        }
        file->SendRequest();
        answer.status = file->QueryInfoStatusCode();
        if (answer.status >= 200 && answer.status < 300) {
            char block[4096];
            for (int n; (n = file->Read(block, sizeof block)) > 0;) {
                answer.body.append(block, static_cast<std::size_t>(n));
                if (answer.body.size() >= RobotsTxt::kMaxBytes) break;
            }
        }
    } catch (const InternetException&) {
        // Without an answer the status stays 0. A body cut at the limit, or broken off,
        // still counts for what came of it.
    } catch (const std::exception&) {
        answer = RobotsCache::Answer();
    }
    if (file) {
        file->Close(false);
        delete file;
    }
    if (connection) {
        connection->Close();
        delete connection;
    }
    return answer;
}

bool MyParser::RobotsAllow(const std::string& address, std::vector<std::string>* explain) {
    if (!m_pPolicy || !m_pPolicy->followRobots || !IsWebAddress(address)) {
        if (explain)
            explain->push_back(!m_pPolicy || !m_pPolicy->followRobots
                                   ? "robots.txt: not asked (\"FollowRobots\" is 0)"
                                   : "robots.txt: not asked for this scheme");
        return true;
    }
    const std::string key = ServerKey(address);
    if (key.empty()) return true;
    bool fetched = false;
    const RobotsCache::Entry& entry = m_pPolicy->robots.Get(
        key, [&] { return FetchRobots(ConnectionServer(SplitUrl(address, address))); }, &fetched);
    if (fetched) {
        if (entry.robots.CrawlDelaySeconds() > 0)
            m_pPolicy->pacing.SetSpacing(key, std::chrono::milliseconds(static_cast<long>(
                                                  entry.robots.CrawlDelaySeconds() * 1000)));
        if (!entry.problem.empty() && m_pStatus) m_pStatus->SessionStatus(entry.problem);
    }
    const RobotsTxt::Verdict verdict = entry.robots.Check(PathAndQuery(address));
    const std::string rule =
        verdict.rule ? "line " + std::to_string(verdict.rule->line) + ": " + verdict.rule->text
                     : std::string();
    if (explain) {
        std::string line = "robots.txt (" + key + "/robots.txt, ";
        line +=
            entry.status == 0 ? std::string("no answer") : "status " + std::to_string(entry.status);
        line += "): ";
        line += verdict.allowed ? "allowed" : "refused";
        if (!rule.empty())
            line += " by " + rule;
        else if (entry.robots.DisallowsAll())
            line += ": nothing is allowed on that server";
        else
            line += ", no rule matches";
        explain->push_back(line);
    }
    if (!verdict.allowed && !explain) m_pPolicy->robots.NoteRefused(address, rule);
    // A server whose robots.txt could not be had is not the user's choice: its elements fail
    // as the server did, unreachable (no answer) or refusing (5xx).
    m_RobotsRefusal = !entry.robots.DisallowsAll() ? FetchFailure::Left
                      : entry.status == 0          ? FetchFailure::Network
                                                   : FetchFailure::Refused;
    return verdict.allowed;
}

std::vector<std::string> MyParser::Explain(const std::string& address, bool isStart,
                                           bool askRobots) {
    std::vector<std::string> lines;
    bool take = true;
    if (isStart) {
        lines.push_back("start address: taken whatever the area, kinds of files and rules say");
    } else {
        UrlResolver resolver;
        std::string combined;
        if (!resolver.Resolve(address, address, combined) || combined.empty()) {
            lines.push_back("verdict: left (no address that can be fetched)");
            return lines;
        }
        std::uint16_t depth = 0;
        take = Decide(combined, combined, CutUrl(combined), false, depth, &lines);
    }
    // Asked without the server, robots.txt may still refuse what every other test takes.
    const bool robotsAsked = m_pPolicy && m_pPolicy->followRobots && IsWebAddress(address);
    if (take && !askRobots && robotsAsked) {
        lines.push_back(
            "robots.txt: asked of the server when the download starts; trawlix-cli --why asks "
            "it now");
        lines.push_back("verdict: taken, unless robots.txt refuses it");
        return lines;
    }
    if (take) take = RobotsAllow(address, &lines);
    lines.push_back(std::string("verdict: ") + (take ? "taken" : "left"));
    return lines;
}
