// SPDX-License-Identifier: MIT
#include "engine/UrlResolver.h"

#include <cctype>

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

bool IsScheme(std::string_view text) {
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    for (char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

// Cuts an address as the regular expression of RFC 3986 appendix B does; a text before ':'
// that is no valid scheme leaves the whole address a relative path.
Reference Parse(std::string_view text) {
    Reference ref;
    text = text.substr(0, text.find('#'));
    const size_t colon = text.find_first_of(":/?");
    if (colon != std::string_view::npos && text[colon] == ':' && IsScheme(text.substr(0, colon))) {
        ref.hasScheme = true;
        ref.scheme = text.substr(0, colon);
        text.remove_prefix(colon + 1);
    }
    if (text.starts_with("//")) {
        ref.hasAuthority = true;
        const size_t end = text.find_first_of("/?", 2);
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

std::string Merge(const Reference& base, std::string_view path) {
    if (base.hasAuthority && base.path.empty()) return "/" + std::string(path);
    const size_t slash = base.path.rfind('/');
    if (slash == std::string_view::npos) return std::string(path);
    return std::string(base.path.substr(0, slash + 1)) + std::string(path);
}

// Removes the last segment and its preceding '/' from out.
void DropLastSegment(std::string& out) {
    const size_t slash = out.rfind('/');
    out.erase(slash == std::string::npos ? 0 : slash);
}

}  // namespace

std::string RemoveDotSegments(std::string_view in) {
    std::string out;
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
            DropLastSegment(out);
        } else if (in == "/..") {
            in = "/";
            DropLastSegment(out);
        } else if (in == "." || in == "..") {
            in = {};
        } else {
            const size_t next = in.find('/', 1);
            const size_t length = next == std::string_view::npos ? in.size() : next;
            out.append(in.substr(0, length));
            in.remove_prefix(length);
        }
    }
    return out;
}

std::optional<std::string> ResolveUrl(std::string_view baseText, std::string_view referenceText) {
    const Reference base = Parse(baseText);
    const Reference ref = Parse(referenceText);

    Reference target;
    std::string path;
    if (ref.hasScheme) {
        target = ref;
        path = RemoveDotSegments(ref.path);
    } else {
        if (!base.hasScheme) return std::nullopt;
        target.scheme = base.scheme;
        target.hasScheme = true;
        if (ref.hasAuthority) {
            target.authority = ref.authority;
            target.hasAuthority = true;
            path = RemoveDotSegments(ref.path);
            target.query = ref.query;
            target.hasQuery = ref.hasQuery;
        } else {
            target.authority = base.authority;
            target.hasAuthority = base.hasAuthority;
            if (ref.path.empty()) {
                path = base.path;
                target.query = ref.hasQuery ? ref.query : base.query;
                target.hasQuery = ref.hasQuery || base.hasQuery;
            } else {
                path = RemoveDotSegments(ref.path.starts_with('/') ? std::string(ref.path)
                                                                   : Merge(base, ref.path));
                target.query = ref.query;
                target.hasQuery = ref.hasQuery;
            }
        }
    }

    std::string result(target.scheme);
    result += ':';
    if (target.hasAuthority) {
        result += "//";
        result += target.authority;
        if (path.empty() || path[0] != '/') result += '/';
    }
    result += path;
    if (target.hasQuery) {
        result += '?';
        result += target.query;
    }
    return result;
}
