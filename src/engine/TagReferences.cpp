// SPDX-License-Identifier: MIT
#include "engine/TagReferences.h"

#include <algorithm>

#include "base/AsciiText.h"
#include "engine/TagValues.h"

namespace {

// A value of today's markup without its fragment, and without its query unless it is kept.
std::string_view CutValue(std::string_view value, bool keepQueries) {
    return value.substr(0, value.find_first_of(keepQueries ? "#" : "#?&"));
}

struct Attribute {
    std::string_view name;
    std::string_view value;  // without its quotes
    std::size_t valueAt = 0;
};

// The tag's name and attributes as a browser reads them: a name, optionally '=' and a value
// that is quoted or runs to the next blank.
std::string_view ReadTag(std::string_view tag, std::vector<Attribute>& attributes) {
    attributes.clear();
    std::size_t at = 0;
    while (at < tag.size() && ascii::IsBlank(tag[at])) ++at;
    const std::size_t nameStart = at;
    while (at < tag.size() && !ascii::IsBlank(tag[at]) && tag[at] != '/') ++at;
    const std::string_view name = tag.substr(nameStart, at - nameStart);
    while (at < tag.size()) {
        while (at < tag.size() && (ascii::IsBlank(tag[at]) || tag[at] == '/')) ++at;
        const std::size_t start = at;
        while (at < tag.size() && !ascii::IsBlank(tag[at]) && tag[at] != '=' &&
               (tag[at] != '/' || at == start))
            ++at;
        Attribute attribute{tag.substr(start, at - start), {}, at};
        std::size_t next = at;
        while (next < tag.size() && ascii::IsBlank(tag[next])) ++next;
        if (next < tag.size() && tag[next] == '=') {
            at = next + 1;
            while (at < tag.size() && ascii::IsBlank(tag[at])) ++at;
            if (at < tag.size() && (tag[at] == '"' || tag[at] == '\'')) {
                const char quote = tag[at++];
                const std::size_t close = std::min(tag.find(quote, at), tag.size());
                attribute.value = tag.substr(at, close - at);
                attribute.valueAt = at;
                at = close + (close < tag.size() ? 1 : 0);
            } else {
                const std::size_t begin = at;
                while (at < tag.size() && !ascii::IsBlank(tag[at])) ++at;
                attribute.value = tag.substr(begin, at - begin);
                attribute.valueAt = begin;
            }
        }
        if (!attribute.name.empty()) attributes.push_back(attribute);
        if (at == start) ++at;
    }
    return name;
}

const Attribute* Find(const std::vector<Attribute>& attributes, std::string_view name) {
    for (const Attribute& attribute : attributes)
        if (ascii::EqualsNoCase(attribute.name, name)) return &attribute;
    return nullptr;
}

bool HasWord(std::string_view list, std::string_view word) {
    while (!list.empty()) {
        while (!list.empty() && ascii::IsBlank(list.front())) list.remove_prefix(1);
        std::size_t end = 0;
        while (end < list.size() && !ascii::IsBlank(list[end])) ++end;
        if (end > 0 && ascii::EqualsNoCase(list.substr(0, end), word)) return true;
        list.remove_prefix(end);
    }
    return false;
}

// The link types whose target the page itself loads.
bool LoadsLinkTarget(std::string_view rel) {
    for (std::string_view type : {"stylesheet", "icon", "apple-touch-icon", "preload",
                                  "modulepreload", "manifest", "mask-icon"})
        if (HasWord(rel, type)) return true;
    return false;
}

bool IsSrcsetName(std::string_view name) {
    return ascii::EqualsNoCase(name, "srcset") || ascii::EqualsNoCase(name, "imagesrcset") ||
           ascii::EqualsNoCase(name, "data-srcset");
}

// Whether the value of attribute `name` of tag `tag` is loaded with the page; linkLoads: the
// tag is a link whose types say the page loads its target.
bool IsRequisite(std::string_view tag, std::string_view name, bool linkLoads) {
    if (ascii::EqualsNoCase(name, "href") || ascii::EqualsNoCase(name, "xlink:href")) {
        if (ascii::EqualsNoCase(tag, "link")) return linkLoads;
        // SVG's pictures, reused shapes, filters' images and scripts.
        return ascii::EqualsNoCase(tag, "image") || ascii::EqualsNoCase(tag, "use") ||
               ascii::EqualsNoCase(tag, "feimage") || ascii::EqualsNoCase(tag, "script");
    }
    if (ascii::EqualsNoCase(name, "data")) return ascii::EqualsNoCase(tag, "object");
    return ascii::EndsWithNoCase(name, "src") || IsSrcsetName(name) ||
           ascii::EqualsNoCase(name, "poster") || ascii::EqualsNoCase(name, "background");
}

// The attribute name the eight-name search matched just before `offset`: the word that ends at
// the '=' before the value.
std::string_view NameBefore(std::string_view tag, std::size_t offset) {
    std::size_t end = tag.rfind('=', offset);
    if (end == std::string_view::npos) return {};
    while (end > 0 && ascii::IsBlank(tag[end - 1])) --end;
    std::size_t start = end;
    while (start > 0 && !ascii::IsBlank(tag[start - 1]) && tag[start - 1] != '"' &&
           tag[start - 1] != '\'')
        --start;
    return tag.substr(start, end - start);
}

// An attribute the eight-name search takes a value of: one of the names, or a name that ends
// in one ("data-src", "xlink:href").
bool IsReferenceName(std::string_view name) {
    for (std::string_view known : {"href", "src", "codebase", "background", "dynsrc", "lowsrc"}) {
        if (ascii::EndsWithNoCase(name, known)) return true;
    }
    return false;
}

struct Scratch {
    std::vector<std::string_view> values;
    std::vector<Attribute> attributes;
    std::vector<std::string_view> candidates;
    std::vector<TagReference> added;
    std::vector<bool> replaced;  // by attribute: its values are read by their own rules
};

}  // namespace

void SrcsetAddresses(std::string_view list, std::vector<std::string_view>& out) {
    out.clear();
    std::size_t at = 0;
    while (at < list.size()) {
        while (at < list.size() && (ascii::IsBlank(list[at]) || list[at] == ',')) ++at;
        const std::size_t start = at;
        while (at < list.size() && !ascii::IsBlank(list[at])) ++at;
        std::string_view address = list.substr(start, at - start);
        if (address.empty()) break;
        if (address.ends_with(',')) {
            while (address.ends_with(',')) address.remove_suffix(1);
        } else {
            // The descriptors ("2x", "480w") up to the comma that ends the candidate.
            int depth = 0;
            for (; at < list.size(); ++at) {
                if (list[at] == '(') ++depth;
                if (list[at] == ')' && depth > 0) --depth;
                if (list[at] == ',' && depth == 0) break;
            }
        }
        if (!address.empty()) out.push_back(address);
    }
}

std::string_view RefreshAddress(std::string_view content) {
    std::size_t at = 0;
    while (at < content.size() && ascii::IsBlank(content[at])) ++at;
    while (at < content.size() &&
           ((content[at] >= '0' && content[at] <= '9') || content[at] == '.'))
        ++at;
    while (at < content.size() && ascii::IsBlank(content[at])) ++at;
    if (at < content.size() && (content[at] == ';' || content[at] == ',')) ++at;
    while (at < content.size() && ascii::IsBlank(content[at])) ++at;
    std::string_view rest = content.substr(at);
    if (ascii::StartsWithNoCase(rest, "url")) {
        std::string_view after = ascii::Trim(rest.substr(3));
        if (after.starts_with('=')) rest = ascii::Trim(after.substr(1));
    }
    if (!rest.empty() && (rest.front() == '"' || rest.front() == '\'')) {
        const char quote = rest.front();
        rest.remove_prefix(1);
        rest = rest.substr(0, rest.find(quote));
    }
    return ascii::Trim(rest);
}

void TagReferences(std::string_view tag, bool keepQueries, bool unquotedLast,
                   std::vector<TagReference>& out) {
    thread_local Scratch scratch;
    out.clear();
    TagValues(tag, scratch.values, keepQueries);
    std::vector<Attribute>& attributes = scratch.attributes;
    const std::string_view name = ReadTag(tag, attributes);

    // Values read by their own rules: what the eight-name search found inside them gives way.
    std::vector<TagReference>& added = scratch.added;
    added.clear();
    std::vector<bool>& replaced = scratch.replaced;
    replaced.assign(attributes.size(), false);
    const Attribute* equiv = Find(attributes, "http-equiv");
    const bool refresh = ascii::EqualsNoCase(name, "meta") && equiv &&
                         ascii::EqualsNoCase(ascii::Trim(equiv->value), "refresh");
    const Attribute* rel = ascii::EqualsNoCase(name, "link") ? Find(attributes, "rel") : nullptr;
    const bool linkLoads = rel && LoadsLinkTarget(rel->value);
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        const Attribute& attribute = attributes[i];
        if (IsSrcsetName(attribute.name)) {
            SrcsetAddresses(attribute.value, scratch.candidates);
            for (std::string_view candidate : scratch.candidates)
                added.push_back({CutValue(candidate, keepQueries), true});
            replaced[i] = true;
        } else if ((ascii::EqualsNoCase(attribute.name, "poster") && !attribute.value.empty()) ||
                   (ascii::EqualsNoCase(attribute.name, "data") &&
                    ascii::EqualsNoCase(name, "object"))) {
            added.push_back({CutValue(ascii::Trim(attribute.value), keepQueries), true});
        } else if (refresh && ascii::EqualsNoCase(attribute.name, "content")) {
            const std::string_view address = RefreshAddress(attribute.value);
            if (!address.empty()) added.push_back({CutValue(address, keepQueries), false});
            replaced[i] = true;
        } else if (unquotedLast && attribute.valueAt + attribute.value.size() == tag.size() &&
                   attribute.valueAt > 0 && tag[attribute.valueAt - 1] != '"' &&
                   tag[attribute.valueAt - 1] != '\'' && IsReferenceName(attribute.name)) {
            const std::string_view value = attribute.value.substr(
                0, attribute.value.find_first_of(keepQueries ? "#,<>\"'" : "#,?&<>\"'"));
            added.push_back({value, IsRequisite(name, attribute.name, linkLoads)});
        }
    }

    // Values and attributes both run left to right: one forward walk finds the attribute
    // that holds each value, so a tag packed with attributes costs linear time.
    std::size_t holder = 0;
    for (std::string_view value : scratch.values) {
        const std::size_t offset = static_cast<std::size_t>(value.data() - tag.data());
        while (holder < attributes.size() &&
               attributes[holder].valueAt + attributes[holder].value.size() < offset)
            ++holder;
        const bool held = holder < attributes.size() && offset >= attributes[holder].valueAt;
        if (held && replaced[holder]) continue;
        const std::string_view attribute = held ? attributes[holder].name : NameBefore(tag, offset);
        out.push_back({value, IsRequisite(name, attribute, linkLoads)});
    }
    // The added values run left to right as well; one that starts where a found one does is
    // the same reference.
    const std::size_t found = out.size();
    std::size_t next = 0;
    for (const TagReference& reference : added) {
        if (reference.value.empty()) continue;
        while (next < found && out[next].value.data() < reference.value.data()) ++next;
        if (next < found && out[next].value.data() == reference.value.data()) continue;
        out.push_back(reference);
    }
    std::inplace_merge(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(found), out.end(),
                       [](const TagReference& a, const TagReference& b) {
                           return a.value.data() < b.value.data();
                       });
}

void PageTagReferences(std::string_view page, bool keepQueries, bool unquotedLast,
                       std::vector<TagReference>& out) {
    out.clear();
    std::vector<TagReference> tagReferences;
    std::size_t at = 0;
    while (at < page.size()) {
        std::size_t open = page.find('<', at);
        if (open == std::string_view::npos) break;
        const std::size_t close = page.find('>', open + 1);
        if (close == std::string_view::npos) break;
        // The last '<' before the '>' starts the tag.
        open = page.rfind('<', close);
        std::string_view tag = page.substr(open + 1, close - open - 1);
        tag = tag.substr(0, std::min(tag.size(), tag.find('\0')));
        at = close + 1;
        if (tag.find('=') == std::string_view::npos) continue;
        TagReferences(tag, keepQueries, unquotedLast, tagReferences);
        out.insert(out.end(), tagReferences.begin(), tagReferences.end());
    }
}
