// SPDX-License-Identifier: MIT
#include "engine/UrlResolver.h"

#include "base/AsciiText.h"

namespace {

struct Reference {
    std::string_view scheme;  // without its ':'
    std::string_view authority;
    std::string_view path;
    std::string_view query;  // without its '?'
    bool hasScheme = false;
    bool hasAuthority = false;
    bool hasQuery = false;
};

// RFC 3986: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ), in ASCII whatever the locale.
bool IsScheme(std::string_view text) {
    const auto letter = [](char c) { return ascii::Lower(c) >= 'a' && ascii::Lower(c) <= 'z'; };
    if (text.empty() || !letter(text[0])) return false;
    for (char c : text) {
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

// string_view::find_first_of calls memchr once per character; these sets are tiny.
size_t FindSchemeEnd(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ':' || c == '/' || c == '?') return i;
    }
    return std::string_view::npos;
}

size_t FindAuthorityEnd(std::string_view text, size_t from) {
    for (size_t i = from; i < text.size(); ++i) {
        if (text[i] == '/' || text[i] == '?') return i;
    }
    return std::string_view::npos;
}

// Cuts an address as the regular expression of RFC 3986 appendix B does; a text before ':'
// that is no valid scheme leaves the whole address a relative path.
Reference Parse(std::string_view text) {
    Reference ref;
    text = text.substr(0, text.find('#'));
    const size_t colon = FindSchemeEnd(text);
    if (colon != std::string_view::npos && text[colon] == ':' && IsScheme(text.substr(0, colon))) {
        ref.hasScheme = true;
        ref.scheme = text.substr(0, colon);
        text.remove_prefix(colon + 1);
    }
    if (text.starts_with("//")) {
        ref.hasAuthority = true;
        const size_t end = FindAuthorityEnd(text, 2);
        ref.authority = text.substr(2, end == std::string_view::npos ? end : end - 2);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end);
    }
    const size_t question = text.find('?');
    ref.path = text.substr(0, question);
    if (question != std::string_view::npos) {
        ref.hasQuery = true;
        ref.query = text.substr(question + 1);
    }
    return ref;
}

// The part of the base path that a relative path is appended to (RFC 3986 section 5.2.3).
std::string_view MergePrefix(const Reference& base) {
    if (base.hasAuthority && base.path.empty()) return "/";
    const size_t slash = base.path.rfind('/');
    if (slash == std::string_view::npos) return {};
    return base.path.substr(0, slash + 1);
}

// Whether a segment of path is "." or "..". The start of path counts as a segment start.
bool HasDotSegment(std::string_view path) {
    for (size_t i = path.find('.'); i != std::string_view::npos; i = path.find('.', i + 1)) {
        if (i > 0 && path[i - 1] != '/') continue;
        size_t end = i + 1;
        if (end < path.size() && path[end] == '.') ++end;
        if (end == path.size() || path[end] == '/') return true;
    }
    return false;
}

// Removes the last segment and its preceding '/' from the text of out after origin.
void DropLastSegment(std::string& out, size_t origin) {
    const size_t slash = out.rfind('/');
    out.erase(slash == std::string::npos || slash < origin ? origin : slash);
}

// Appends path without its dot segments to out; the text already in out is left alone.
void AppendWithoutDotSegments(std::string& out, std::string_view in) {
    if (!HasDotSegment(in)) {
        out.append(in);
        return;
    }
    const size_t origin = out.size();
    while (!in.empty()) {
        if (in.starts_with("../")) {
            in.remove_prefix(3);
        } else if (in.starts_with("./")) {
            in.remove_prefix(2);
        } else if (in.starts_with("/./")) {
            in.remove_prefix(2);
        } else if (in == "/.") {
            in = "/";
        } else if (in.starts_with("/../")) {
            in.remove_prefix(3);
            DropLastSegment(out, origin);
        } else if (in == "/..") {
            in = "/";
            DropLastSegment(out, origin);
        } else if (in == "." || in == "..") {
            in = {};
        } else {
            const size_t next = in.find('/', 1);
            const size_t length = next == std::string_view::npos ? in.size() : next;
            out.append(in.substr(0, length));
            in.remove_prefix(length);
        }
    }
}

}  // namespace

std::string RemoveDotSegments(std::string_view in) {
    std::string out;
    AppendWithoutDotSegments(out, in);
    return out;
}

bool UrlResolver::Resolve(std::string_view baseText, std::string_view referenceText,
                          std::string& out) {
    const Reference base = Parse(baseText);
    const Reference ref = Parse(referenceText);
    if (!ref.hasScheme && !base.hasScheme) return false;

    const Reference& origin = ref.hasScheme ? ref : base;
    out.assign(origin.scheme);
    out += ':';
    const Reference& authority = ref.hasScheme || ref.hasAuthority ? ref : base;
    if (authority.hasAuthority) {
        out += "//";
        out += authority.authority;
    }
    const size_t pathStart = out.size();

    std::string_view query = ref.query;
    bool hasQuery = ref.hasQuery;
    if (ref.hasScheme || ref.hasAuthority || ref.path.starts_with('/')) {
        AppendWithoutDotSegments(out, ref.path);
    } else if (ref.path.empty()) {
        out += base.path;
        if (!ref.hasQuery) {
            query = base.query;
            hasQuery = base.hasQuery;
        }
    } else {
        const std::string_view prefix = MergePrefix(base);
        // The prefix ends in '/', so the dot segments of the merged path are those of its
        // two pieces.
        if (!HasDotSegment(prefix) && !HasDotSegment(ref.path)) {
            out += prefix;
            out += ref.path;
        } else {
            m_merged.assign(prefix);
            m_merged += ref.path;
            AppendWithoutDotSegments(out, m_merged);
        }
    }
    if (authority.hasAuthority && (out.size() == pathStart || out[pathStart] != '/')) {
        out.insert(pathStart, 1, '/');
    }
    if (hasQuery) {
        out += '?';
        out += query;
    }
    return true;
}

std::optional<std::string> ResolveUrl(std::string_view base, std::string_view reference) {
    UrlResolver resolver;
    std::string result;
    if (!resolver.Resolve(base, reference, result)) return std::nullopt;
    return result;
}

UrlPartViews CutUrl(std::string_view rest) {
    UrlPartViews parts;
    const size_t colon = rest.find(':');
    if (colon != std::string_view::npos) {
        parts.scheme = rest.substr(0, colon + 1);
        rest.remove_prefix(colon + 1);
    }
    // Only an authority makes a host: "mailto:a/b" has none, whatever follows its scheme.
    if (rest.starts_with("//")) {
        const size_t slash = rest.find('/', 2);
        if (slash != std::string_view::npos) {
            parts.host = rest.substr(0, slash + 1);
            rest.remove_prefix(slash + 1);
        }
    }
    const size_t last = rest.rfind('/');
    if (last != std::string_view::npos) {
        parts.directory = rest.substr(0, last + 1);
        parts.file = rest.substr(last + 1);
    } else if (rest.find('.') != std::string_view::npos) {
        parts.file = rest;
    } else {
        parts.directory = rest;
    }
    return parts;
}
