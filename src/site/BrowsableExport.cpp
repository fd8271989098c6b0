// SPDX-License-Identifier: MIT
#include "site/BrowsableExport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

#include "base/AsciiText.h"
#include "base/WholeFile.h"
#include "engine/ElemList.h"
#include "engine/Globals.h"
#include "engine/HtmlEscape.h"
#include "engine/StyleSheetScanner.h"
#include "engine/UrlUtils.h"
#include "site/ExportPaths.h"
#include "site/ReferenceRewriter.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kStagingName = ".trawlix-export-new";

struct Planned {
    const ExportSource::Entry* entry;
    std::string address;  // as the workers fetched it: the base of its references
    std::string place;
};

// The path with links resolved as far as it exists, without a trailing separator.
fs::path Resolved(const fs::path& path) {
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error) resolved = fs::absolute(path, error).lexically_normal();
    if (!resolved.has_filename() && resolved.has_parent_path()) resolved = resolved.parent_path();
    return resolved;
}

bool IsWithin(const fs::path& inner, const fs::path& outer) {
    auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return o == outer.end();
}

// The staging folder is put in place whole, so its files need no flush of their own: after a
// crash the next export replaces the staging folder.
std::string WriteFile(const fs::path& path, const std::string& bytes) {
    if (const std::error_code error = WriteFileAtomically(path, bytes, {.sync = false}))
        return "cannot write " + path.string() + ": " + error.message();
    return "";
}

std::string IndexPage(const std::string& startAddress, const std::string* startPlace) {
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<title>" +
                       HtmlEscape(startAddress) + "</title>\n";
    if (startPlace) {
        const std::string link = EscapeForBrowser(*startPlace);
        page += "<meta http-equiv=\"refresh\" content=\"0; url=" + link + "\">\n";
        page += "</head><body><p><a href=\"" + link + "\">" + HtmlEscape(startAddress) +
                "</a></p></body></html>\n";
    } else {
        page += "</head><body><p>Nothing of this site was stored.</p></body></html>\n";
    }
    return page;
}

// A page that leaves out the tags IsHtmlFile looks for (minified pages do) is still known by
// its stored name, as a browser knows it.
bool IsStoredPage(const std::string& localPath) {
    if (IsHtmlFile(localPath) != 0) return true;
    const std::size_t dot = localPath.rfind('.');
    if (dot == std::string::npos || localPath.find('/', dot) != std::string::npos) return false;
    const std::string extension = ascii::Lower(std::string_view(localPath).substr(dot + 1));
    return extension == "html" || extension == "htm" || extension == "xhtml" ||
           extension == "shtml";
}

// Why the export may not write into dir, "" when it may.
std::string FolderProblem(const fs::path& dir, const std::set<std::string>& mirrors) {
    std::error_code error;
    for (const std::string& mirror : mirrors) {
        const fs::path root = Resolved(mirror);
        if (IsWithin(dir, root) || IsWithin(root, dir))
            return "the export folder " + dir.string() + " overlaps the download folder " +
                   root.string();
    }
    if (!fs::exists(dir, error)) return "";
    if (!fs::is_directory(dir, error)) return dir.string() + " is not a folder";
    fs::directory_iterator it(dir, error);
    if (error) return "cannot read the folder " + dir.string() + ": " + error.message();
    if (it != fs::directory_iterator() && !fs::exists(dir / kExportMark, error))
        return "the folder " + dir.string() + " is not empty and holds no earlier export";
    return "";
}

// Replaces what dir holds by what staging holds.
std::string PutInPlace(const fs::path& dir, const fs::path& staging) {
    std::error_code error;
    std::vector<fs::path> old, fresh;
    for (const auto& item : fs::directory_iterator(dir, error))
        if (item.path().filename() != kStagingName) old.push_back(item.path());
    for (const auto& item : fs::directory_iterator(staging, error)) fresh.push_back(item.path());
    if (error) return "cannot read " + staging.string() + ": " + error.message();
    // The mark goes first and comes back last, so a folder left half replaced by a failure
    // is still known as an export.
    std::stable_partition(old.begin(), old.end(),
                          [](const fs::path& path) { return path.filename() != kExportMark; });
    for (const fs::path& path : old) {
        if (path.filename() == kExportMark) continue;
        fs::remove_all(path, error);
        if (error)
            return "cannot remove the earlier export's " + path.string() + ": " + error.message();
    }
    std::stable_partition(fresh.begin(), fresh.end(),
                          [](const fs::path& path) { return path.filename() != kExportMark; });
    for (const fs::path& path : fresh) {
        fs::rename(path, dir / path.filename(), error);
        if (error) return "cannot move " + path.string() + " into place: " + error.message();
    }
    fs::remove(staging, error);
    return "";
}

}  // namespace

ExportSource SnapshotForExport(const ElemList& list, const std::string& startAddress,
                               const std::string& folder) {
    ExportSource source;
    source.startAddress = startAddress;
    source.folder = folder;
    std::lock_guard lock(ElementLock);
    for (const auto& element : list) {
        if (element->m_bLoaded && !element->m_LocalPath.empty())
            source.entries.push_back({element->m_Url, element->m_LocalPath});
    }
    return source;
}

ExportSummary ExportBrowsableCopy(const ExportSource& source, const std::string& folder,
                                  ExportProgress* progress) {
    ExportSummary summary;
    std::error_code error;

    std::vector<Planned> plan;
    ExportTargets targets;
    std::set<std::string> places;
    std::set<std::string> mirrors;
    for (const ExportSource::Entry& entry : source.entries) {
        const std::string address = NormalizeUrl(entry.address);
        const auto place = MirrorRelativePath(address, entry.localPath, source.folder);
        if (!place || !fs::is_regular_file(entry.localPath, error)) {
            ++summary.missing;
            continue;
        }
        targets.emplace(entry.address, *place);
        mirrors.insert(entry.localPath.substr(0, entry.localPath.size() - place->size()));
        if (places.insert(*place).second) plan.push_back({&entry, address, *place});
    }
    // The workers fetch the normalised address; a reference may name either.
    for (const Planned& planned : plan) targets.emplace(planned.address, planned.place);

    const fs::path dir = Resolved(folder);
    summary.error = FolderProblem(dir, mirrors);
    if (!summary.error.empty()) return summary;
    fs::create_directories(dir, error);
    const fs::path staging = dir / kStagingName;
    fs::remove_all(staging, error);
    if (!fs::create_directory(staging, error)) {
        summary.error = "cannot create " + staging.string() + ": " + error.message();
        return summary;
    }
    auto fail = [&](std::string message) {
        summary.error = std::move(message);
        std::error_code ignored;
        fs::remove_all(staging, ignored);
        return summary;
    };

    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (progress && progress->ExportCancelled()) {
            summary.cancelled = true;
            return fail("");
        }
        const Planned& planned = plan[i];
        const std::string& localPath = planned.entry->localPath;
        const fs::path target = staging / planned.place;
        fs::create_directories(target.parent_path(), error);
        if (error)
            return fail("cannot create " + target.parent_path().string() + ": " + error.message());
        const bool html = IsStoredPage(localPath);
        if (html || IsStyleSheetFile(localPath, "")) {
            std::string text;
            if (ReadWholeFile(localPath, text)) {
                ++summary.missing;
                continue;
            }
            RewriteCounts counts;
            const std::string rewritten =
                RewriteReferences(text, html ? RewriteKind::HtmlPage : RewriteKind::StyleSheet,
                                  planned.address, planned.place, targets, counts);
            summary.referencesLocal += counts.local;
            summary.referencesAbsolute += counts.absolute;
            if (rewritten != text) ++summary.pagesRewritten;
            if (std::string problem = WriteFile(target, rewritten); !problem.empty())
                return fail(std::move(problem));
        } else {
            fs::copy_file(localPath, target, fs::copy_options::overwrite_existing, error);
            if (error) {
                std::error_code gone;
                if (fs::exists(localPath, gone))
                    return fail("cannot write " + target.string() + ": " + error.message());
                ++summary.missing;
                continue;
            }
        }
        ++summary.files;
        if (progress) progress->ExportStep(i + 1, plan.size());
    }

    const std::string* startPlace = nullptr;
    for (const std::string& key : {source.startAddress, NormalizeUrl(source.startAddress)}) {
        if (auto found = targets.find(key); !startPlace && found != targets.end())
            startPlace = &found->second;
    }
    if (!startPlace && !plan.empty()) startPlace = &plan.front().place;
    for (const auto& [name, bytes] :
         {std::pair<std::string, std::string>{"index.html",
                                              IndexPage(source.startAddress, startPlace)},
          {kExportMark, "A browsable copy written by Trawlix; exporting again replaces it.\n"}}) {
        if (std::string problem = WriteFile(staging / name, bytes); !problem.empty())
            return fail(std::move(problem));
    }
    if (std::string problem = PutInPlace(dir, staging); !problem.empty()) {
        summary.error = std::move(problem);
        return summary;
    }
    return summary;
}

std::string ExportSummaryText(const ExportSummary& summary) {
    std::string text = std::to_string(summary.files) +
                       " files exported: " + std::to_string(summary.pagesRewritten) +
                       " pages rewritten, " + std::to_string(summary.referencesLocal) +
                       " references made local, " + std::to_string(summary.referencesAbsolute) +
                       " left absolute";
    if (summary.missing)
        text += "; " + std::to_string(summary.missing) + " stored files were missing";
    return text;
}
