// SPDX-License-Identifier: MIT
#include "site/ReferenceRewriter.h"

#include <algorithm>
#include <vector>

#include "base/AsciiText.h"
#include "engine/HashRoute.h"
#include "engine/PercentEscape.h"
#include "engine/StyleSheetScanner.h"
#include "engine/TagReferences.h"
#include "engine/UrlResolver.h"
#include "site/ExportPaths.h"

namespace {

struct Span {
    std::size_t offset;
    std::size_t length;
    std::string value;
};

bool IsWebScheme(std::string_view scheme) {
    return scheme.empty() || ascii::EqualsNoCase(scheme, "http:") ||
           ascii::EqualsNoCase(scheme, "https:") || ascii::EqualsNoCase(scheme, "ftp:");
}

// Bytes that would end or break the reference around an absolute address written in place.
bool EscapedInAbsolute(unsigned char c) {
    return c <= 0x20 || c == 0x7F || c == '"' || c == '\'' || c == '(' || c == ')' || c == '\\' ||
           c == '<' || c == '>';
}

// The address as the scanner lists it: a missing scheme or "//" is supplied.
std::string Listed(const UrlPartViews& parts) {
    std::string listed(parts.scheme.empty() ? std::string_view("HTTP:") : parts.scheme);
    if (!parts.host.starts_with("//")) listed += "//";
    listed += parts.host;
    listed += parts.directory;
    listed += parts.file;
    return listed;
}

std::string WithoutEntities(std::string value) {
    for (std::size_t at = value.find("&amp;"); at != std::string::npos;
         at = value.find("&amp;", at + 1))
        value.erase(at + 1, 4);
    return value;
}

std::vector<Span> FindSpans(std::string_view text, RewriteKind kind) {
    std::vector<Span> spans;
    std::vector<StyleReference> styles;
    if (kind == RewriteKind::HtmlPage) {
        // Values are read with their queries: an address stored with its query is linked
        // whole, any other loses the query as the scanner's did.
        std::vector<TagReference> references;
        PageTagReferences(text, true, true, references);
        for (const TagReference& reference : references)
            spans.push_back({static_cast<std::size_t>(reference.value.data() - text.data()),
                             reference.value.size(), std::string(reference.value)});
        ScanPageStyles(text, styles);
    } else {
        ScanStyleSheet(text, styles);
    }
    for (StyleReference& style : styles)
        spans.push_back({style.offset, style.length, std::move(style.value)});
    std::stable_sort(spans.begin(), spans.end(),
                     [](const Span& a, const Span& b) { return a.offset < b.offset; });
    return spans;
}

// The hash route of a reference: in its value, or (a page's values end at '#') in the text
// right after it. "" when it has none.
std::string_view RouteAfter(std::string_view text, std::size_t end, std::string_view fragment) {
    if (fragment.empty() && end < text.size() && text[end] == '#')
        fragment = text.substr(end, text.find_first_of("\"'<> \t\r\n", end) - end);
    return HashRouteStart(fragment) == 0 ? fragment : std::string_view();
}

}  // namespace

std::string RewriteReferences(std::string_view text, RewriteKind kind, const std::string& address,
                              const std::string& place, const ExportTargets& targets,
                              RewriteCounts& counts) {
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    std::size_t taken = 0;  // end of the last reference looked at
    UrlResolver resolver;
    std::string combined;
    for (Span span : FindSpans(text, kind)) {
        // A text the tag scanner and the style scanner both took is rewritten once.
        if (span.offset < taken || span.value.empty()) continue;
        auto target = targets.end();
        const std::size_t query = span.value.find_first_of("?&");
        if (query != std::string::npos) {
            if (resolver.Resolve(address, WithoutEntities(span.value), combined) &&
                !combined.empty())
                target = targets.find(Listed(CutUrl(combined)));
            if (target == targets.end()) {
                if (query == 0) continue;
                // Not stored with its query: the query stays behind the rewritten address.
                span.length = query;
                span.value.resize(query);
            }
        }
        if (!resolver.Resolve(address, span.value, combined) || combined.empty()) continue;
        const UrlPartViews parts = CutUrl(combined);
        if (!IsWebScheme(parts.scheme)) continue;
        taken = span.offset + span.length;
        const std::string listed = Listed(parts);

        if (target == targets.end()) target = targets.find(listed);
        if (target == targets.end() && !listed.ends_with('/') &&
            listed.find('?') == std::string::npos)
            target = targets.find(listed + '/');

        const std::string_view raw = text.substr(span.offset, span.length);
        const std::size_t hash = raw.find('#');
        const std::string_view fragment =
            hash == std::string_view::npos ? std::string_view() : raw.substr(hash);
        // A hash route stored as a page of its own is linked to its own file; the route stays
        // behind the link, so that the page's scripts still show it.
        if (target != targets.end()) {
            const std::string_view route = RouteAfter(text, span.offset + span.length, fragment);
            if (const auto stored = route.empty()
                                        ? targets.end()
                                        : targets.find(target->first + std::string(route));
                stored != targets.end())
                target = stored;
        }
        std::string replacement;
        if (target != targets.end()) {
            replacement = RelativeLink(place, target->second);
            ++counts.local;
        } else {
            replacement = PercentEscape(combined, EscapedInAbsolute);
            ++counts.absolute;
        }
        replacement += fragment;
        if (replacement == raw) continue;
        out.append(text.substr(copied, span.offset - copied));
        out += replacement;
        copied = span.offset + span.length;
    }
    out.append(text.substr(copied));
    return out;
}
