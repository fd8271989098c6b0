// SPDX-License-Identifier: MIT
// The reference scanner: reads a stored page as a stream of tags through the fixed parse
// buffer and appends every accepted reference to the element list.
#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/DownloadPolicy.h"
#include "engine/ElemList.h"
#include "engine/Globals.h"
#include "engine/MyParser.h"
#include "engine/TagReferences.h"
#include "engine/TrapGuard.h"
#include "engine/UrlResolver.h"

namespace {

constexpr std::array<std::string_view, 9> kTextTypes = {"htm", "html", "shtml", "txt", "h",
                                                        "c",   "cpp",  "phtml", "cgi"};
constexpr std::array<std::string_view, 7> kGraphicsTypes = {"arj", "zip", "tar", "rar",
                                                            "jpg", "gif", "bmp"};
// With page requisites on, the tables also know what a browser loads with a page: its text
// formats in "text only", its pictures, fonts and films in "text and graphics".
constexpr std::array<std::string_view, 4> kBrowserTextTypes = {"css", "js", "mjs", "json"};
constexpr std::array<std::string_view, 12> kBrowserMediaTypes = {
    "png", "svg", "webp", "avif", "ico", "jpeg", "woff", "woff2", "ttf", "otf", "mp4", "webm"};

bool HasEntryIn(std::string_view extension, const auto& table) {
    for (std::string_view entry : table) {
        if (extension.find(entry) != std::string_view::npos) return true;
    }
    return false;
}

bool IsBrowserType(std::string_view extension, const auto& table) {
    for (std::string_view entry : table) {
        if (extension.size() == entry.size() &&
            std::equal(extension.begin(), extension.end(), entry.begin(),
                       [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a | 0x20 : a) == b; }))
            return true;
    }
    return false;
}

int WantedType(int fileTypes, std::string_view file, bool browserTypes) {
    if (fileTypes == 2) return 1;
    if (file.empty()) return 1;
    const size_t dot = file.rfind('.');
    if (dot == std::string_view::npos) return 0;
    const std::string_view extension = file.substr(dot + 1);
    const bool text = HasEntryIn(extension, kTextTypes) ||
                      (browserTypes && IsBrowserType(extension, kBrowserTextTypes));
    switch (fileTypes) {
        case 0:
            return text ? 1 : 0;
        case 1:
            return text || HasEntryIn(extension, kGraphicsTypes) ||
                           (browserTypes && IsBrowserType(extension, kBrowserMediaTypes))
                       ? 1
                       : 0;
        default:
            return 0;
    }
}

// "&amp;" in a kept query is the '&' it stands for.
void DecodeAmpersands(std::string& value) {
    for (std::size_t at = value.find("&amp;"); at != std::string::npos;
         at = value.find("&amp;", at + 1))
        value.erase(at + 1, 4);
}

// Buffers that a worker's scan reuses from tag to tag and reference to reference.
struct ScanScratch {
    std::string tag;
    std::vector<TagReference> references;
    std::string value;
    UrlResolver resolver;
    std::string combined;
    std::string address;
};

ScanScratch& Scratch() {
    thread_local ScanScratch scratch;
    return scratch;
}

}  // namespace

int MyParser::ParseFile(const std::string& page, const std::string& folder,
                        const std::string& localPath) {
    if (m_NoFollow) return 0;
    if (!OpenParseFile(localPath)) return -1;
    ScanOpenedFile(page, folder, localPath);
    return 0;
}

void MyParser::ScanOpenedFile(const std::string& page, const std::string& folder,
                              const std::string& localPath) {
    SetActivity(m_pActivity, m_Index, WorkerActivity::Parsing);
    std::string value;
    m_CollectLinks = true;
    while (NextTagLink(value, page, folder, localPath)) AddLink(page, value, m_TagFirstRequisite);
    m_CollectLinks = false;
    AppendCollected();
    CloseParseFile();
    SetActivity(m_pActivity, m_Index, WorkerActivity::Idle);
}

// Text before `start` (m_Start between calls) is discarded but still in the buffer: it is moved
// out only just before a top-up (FillBuffer reads only while at most kRefillMark bytes are
// held). The text from `start` on is at every step the text the buffer would hold if each
// discard moved the rest to the front, without copying up to 16 KB for each tag.
int MyParser::NextTagLink(std::string& value, const std::string& page, const std::string& folder,
                          const std::string& localPath) {
    int start = m_Start;
    auto compact = [&] {
        const int moved = start;
        if (moved > 0) {
            std::memmove(m_Buffer, m_Buffer + moved, static_cast<size_t>(m_Fill - moved));
            m_Fill -= moved;
            m_Buffer[m_Fill] = 0;
            start = 0;
        }
        return moved;
    };
    // FillBuffer reads nothing while more than kRefillMark bytes are held or the file is
    // closed, so only then is it worth moving the text. Returns how far the text moved.
    auto refill = [&] {
        if (m_ParseFile == nullptr || m_Fill - start > kRefillMark) return 0;
        const int moved = compact();
        FillBuffer();
        return moved;
    };
    auto find = [&](char c, int from, int to) {
        const void* hit = std::memchr(m_Buffer + from, c, static_cast<size_t>(to - from));
        return hit ? static_cast<int>(static_cast<const char*>(hit) - m_Buffer) : -1;
    };

    if (m_Fill - start < kRefillMark) refill();
    for (;;) {
        const int open = find('<', start, m_Fill);
        if (open < 0) {
            start = m_Fill = 0;
        } else {
            start = open + 1;
            refill();
            int close = find('>', start, m_Fill);
            // Refilling only appends behind the text, so the first '>' stays the same byte.
            for (int inner; close >= 0 && (inner = find('<', start, close)) >= 0;) {
                start = inner + 1;
                close -= refill();
            }
            if (close < 0) {
                start = m_Fill = 0;
            } else {
                const char* text = m_Buffer + start;
                const size_t length = strnlen(text, static_cast<size_t>(close - start));
                start = close + 1;
                // Without an '=' no attribute of the tag has a value: most tags of a page
                // (</p>, <br>, <td>) are passed over without a copy.
                if (std::memchr(text, '=', length) != nullptr) {
                    std::string& tag = Scratch().tag;
                    tag.assign(text, length);
                    if (FindTagLink(tag, value, page, folder, localPath)) {
                        m_Start = start;
                        return 1;
                    }
                }
            }
        }
        if (m_Fill - start >= kRefillMark) continue;
        refill();
        if (m_Fill == start) {
            m_Start = m_Fill = 0;
            return 0;
        }
    }
}

// All values of the tag are taken in one pass; the further ones go to AddLink last first, the
// order in which a recursion over the rest of the tag would hand them back.
int MyParser::FindTagLink(const std::string& tag, std::string& value, const std::string& page,
                          const std::string&, const std::string&) {
    ScanScratch& scratch = Scratch();
    if (m_pPolicy && m_pPolicy->followRobots && !m_NoFollow && IsNoFollowMeta(tag)) {
        m_NoFollow = true;
        m_Collected.clear();
        m_CollectedHashes.clear();
        return 0;
    }
    std::vector<TagReference>& references = scratch.references;
    TagReferences(tag, m_KeepQueries != 0, m_PageRequisites != 0, references);
    if (references.empty()) return 0;
    for (size_t i = references.size() - 1; i > 0; --i) {
        scratch.value.assign(references[i].value);
        AddLink(page, scratch.value, references[i].requisite);
    }
    value.assign(references.front().value);
    m_TagFirstRequisite = references.front().requisite;
    return 1;
}

void MyParser::AddLink(const std::string& page, const std::string& value, const std::string&,
                       const std::string&) {
    AddLink(page, value, false);
}

void MyParser::AddLink(const std::string& page, const std::string& reference, bool requisite) {
    AddLink(page, reference, requisite, {});
}

void MyParser::AddLink(const std::string& page, const std::string& reference, bool requisite,
                       std::string_view route) {
    // A page that asks for its references not to be followed gives none.
    if (m_NoFollow) return;
    ScanScratch& scratch = Scratch();
    std::string& combined = scratch.combined;
    const std::string* value = &reference;
    std::string decoded;
    if (m_KeepQueries != 0 && reference.find("&amp;") != std::string::npos) {
        decoded = reference;
        DecodeAmpersands(decoded);
        value = &decoded;
    }
    // The combination failed, or gave no text: both mean four empty parts.
    if (!scratch.resolver.Resolve(page, *value, combined) || combined.empty()) return;
    const UrlPartViews parts = CutUrl(combined);
    // The parts are the whole combined address in order, so it is already the built address
    // unless the scheme or the host's "//" has to be supplied.
    const bool built = !parts.scheme.empty() && parts.host.starts_with("//");
    if (!built) {
        std::string& address = scratch.address;
        address.assign(parts.scheme.empty() ? std::string_view("HTTP:") : parts.scheme);
        if (!parts.host.starts_with("//")) address += "//";
        address += parts.host;
        address += parts.directory;
        address += parts.file;
    }
    const std::string& address = built ? combined : scratch.address;

    std::uint16_t depth = 0;
    if (!Decide(address, combined, parts, requisite, depth, nullptr)) return;
    if (m_pList == nullptr) return;
    if (!RobotsAllow(address, nullptr)) return;
    auto element = std::make_unique<sElemList>();
    element->m_Url = address;
    element->m_Url += route;
    element->m_nDepth = depth;
    element->m_bByScripts = m_ScriptLinks;
    m_CollectedHashes.push_back(ElemList::Hash(element->m_Url));
    m_Collected.push_back(std::move(element));
    // A page's references go to the list under one hold of the lock: taken once for each of
    // them, the lock was the workers' main cost, and grew with the list.
    if (!m_CollectLinks || m_Collected.size() >= kCollectedLinks) AppendCollected();
}

std::size_t MyParser::AppendCollected() {
    if (m_Collected.empty()) return 0;
    std::size_t appended = 0;
    {
        std::lock_guard<std::mutex> lock(ElementLock);
        // A server can name addresses without end; the list, and the memory it holds, stops.
        const int maxElements = m_Limits.maxElements;
        m_pList->Prefetch(m_CollectedHashes);
        for (std::size_t i = 0; i < m_Collected.size(); ++i) {
            auto& element = m_Collected[i];
            if (sElemList* listed = m_pList->Find(element->m_Url, m_CollectedHashes[i])) {
                // A page's markup names it as well: the scripts were not the only way to it.
                if (listed->m_bByScripts && !element->m_bByScripts) {
                    listed->m_bByScripts = false;
                    if (m_pRenderFound != nullptr) m_pRenderFound->fetch_sub(1);
                }
                continue;
            }
            if (maxElements > 0 && m_pList->size() >= static_cast<std::size_t>(maxElements)) break;
            m_pList->AddTail(std::move(element), m_CollectedHashes[i]);
            ++appended;
            if (m_pFound != nullptr) m_pFound->fetch_add(1);
        }
    }
    // The addresses already listed are freed outside the lock.
    m_Collected.clear();
    m_CollectedHashes.clear();
    m_AppendedTotal += appended;
    return appended;
}

bool MyParser::Decide(std::string_view address, std::string_view combined,
                      const UrlPartViews& parts, bool requisite, std::uint16_t& depth,
                      std::vector<std::string>* explain) const {
    // The area base is a server, or a server and a path: it must begin the address after its
    // scheme, not merely occur somewhere in it.
    const std::string_view afterScheme = combined.substr(parts.scheme.size());
    const bool needed = requisite && m_PageRequisites != 0;
    bool inArea = false;
    switch (m_Area) {
        case 0:
            inArea = afterScheme.substr(0, parts.host.size() + parts.directory.size())
                         .starts_with(m_AreaBase);
            if (!inArea && needed) {
                // What a page needs may lie above the area's folder on the start server.
                const std::string_view base(m_AreaBase);
                inArea = parts.host == base.substr(0, base.find('/', 2) + 1);
            }
            break;
        case 1:
            inArea = parts.host.starts_with(m_AreaBase);
            break;
        case 2:
            inArea = true;
            break;
        default:
            break;
    }
    const RuleList::Rule* rule =
        m_pPolicy && !m_pPolicy->rules.empty() ? m_pPolicy->rules.MatchAddress(address) : nullptr;
    // Without a rule the first test that leaves decides, so the cheap ones go first.
    if (!explain && !rule && !inArea) return false;
    const bool wantedType =
        needed || WantedType(m_FileTypes, parts.file, m_PageRequisites != 0) != 0;
    if (!explain && !rule && !wantedType) return false;
    depth = 0;
    bool deepEnough = true;
    const bool offServer = m_Area == 2 && !afterScheme.starts_with(m_AreaBase);
    if (offServer) {
        // A page's needs come along one level past the depth; its own references to other
        // servers are then dropped, since it stands at the depth.
        deepEnough = m_Depth < m_MaxDepth || needed;
        depth = m_Depth >= m_MaxDepth ? m_MaxDepth : static_cast<std::uint16_t>(m_Depth + 1);
    }
    if (!explain && !rule && !deepEnough) return false;
    const std::string_view path = combined.substr(parts.scheme.size() + parts.host.size(),
                                                  parts.directory.size() + parts.file.size());
    // The trap guards hold whatever a rule says: an endless address stays endless.
    const bool trap = IsTrapPath(path, m_Limits.maxPathSegments, m_Limits.maxSegmentRepeats);
    const bool take = !trap && (rule ? rule->take : inArea && wantedType && deepEnough);
    if (explain) {
        const char* const kAreas[] = {"this address and below", "this server", "all references"};
        const std::string area = m_Area >= 0 && m_Area <= 2 ? kAreas[m_Area] : "none";
        explain->push_back(std::string("area (") + area + ", base " + m_AreaBase +
                           "): " + (inArea ? "inside" : "outside"));
        explain->push_back(std::string("kinds of files (") +
                           (m_FileTypes == 0   ? "text only"
                            : m_FileTypes == 1 ? "text and graphics"
                                               : "all files") +
                           "): " + (wantedType ? "wanted" : "not wanted"));
        // The steps the reference is away, not the depth it is listed at: that one stops at
        // the greatest depth.
        explain->push_back(offServer ? "depth: " + std::to_string(m_Depth + 1) +
                                           " step(s) away from the start server, " +
                                           std::to_string(m_MaxDepth) +
                                           " allowed: " + (deepEnough ? "near enough" : "too far")
                                     : std::string("depth: not counted here"));
        explain->push_back(std::string("trap guards: ") +
                           (trap ? "an endless address (too many segments or repeats)" : "passed"));
        explain->push_back(rule ? "rules: rule " + std::to_string(rule->index) + " \"" +
                                      rule->text + "\" " + (rule->take ? "takes" : "leaves") + " it"
                                : std::string("rules: none matches"));
    }
    return take;
}

int MyParser::IsWantedType(const std::string& file, const std::string&) const {
    return WantedType(m_FileTypes, file, m_PageRequisites != 0);
}

int MyParser::IsInList(const ElemList& list, const std::string& address) {
    return list.IsInList(address) ? 1 : 0;
}

int MyParser::OpenParseFile(const std::string& path) {
    // Opened first: the existence test is needed only when opening fails.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::error_code error;
    if (!file && !std::filesystem::exists(path, error)) return 0;
    UseParseFile(file);
    return 1;
}

void MyParser::UseParseFile(std::FILE* file) {
    CloseParseFile();
    m_ParseFile = file;
    m_Fill = 0;
    m_Start = 0;
    std::memset(m_Buffer, 0, sizeof m_Buffer);
}

int MyParser::FillBuffer() {
    if (m_ParseFile == nullptr) return 0;
    if (m_Fill > kRefillMark) return 1;
    const size_t read =
        std::fread(m_Buffer + m_Fill, 1, static_cast<size_t>(kBufferSize - m_Fill), m_ParseFile);
    if (read > 0) {
        m_Fill += static_cast<int>(read);
        m_Buffer[m_Fill] = 0;
        return 1;
    }
    CloseParseFile();
    return 0;
}

void MyParser::CloseParseFile() {
    if (m_ParseFile != nullptr) {
        std::fclose(m_ParseFile);
        m_ParseFile = nullptr;
    }
}
