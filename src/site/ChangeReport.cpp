// SPDX-License-Identifier: MIT
#include "site/ChangeReport.h"

#include <cstdio>

#include "engine/ElemList.h"

namespace {

// The length of the UTF-8 sequence at text[at], 0 when it is not a valid one.
std::size_t Utf8Length(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;  // the range of the second byte
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0) low = 0xa0;
        if (lead == 0xed) high = 0x9f;  // no surrogates
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xbf) return 0;
    return length;
}

void AppendJsonString(std::string& out, const std::string& text) {
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t length = Utf8Length(text, i);
            if (length == 0) {
                out += "\\ufffd";
                ++i;
            } else {
                out.append(text, i, length);
                i += length;
            }
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    out += '"';
}

const char* RenderOutcomeName(RenderOutcome outcome) {
    switch (outcome) {
        case RenderOutcome::Quiet:
            return "quiet";
        case RenderOutcome::Cut:
            return "cut";
        case RenderOutcome::Failed:
            return "failed";
        case RenderOutcome::Stopped:
            return "stopped";
        case RenderOutcome::None:
            break;
    }
    return "";
}

}  // namespace

ChangeCounts CountChanges(const ElemList& list) {
    ChangeCounts counts;
    for (const auto& element : list) {
        switch (element->m_nChange) {
            case ElementChange::None:
                break;
            case ElementChange::New:
                ++counts.added;
                break;
            case ElementChange::Changed:
                ++counts.changed;
                break;
            case ElementChange::Unchanged:
                ++counts.unchanged;
                break;
            case ElementChange::Gone:
                ++counts.gone;
                break;
            case ElementChange::Failed:
                ++counts.failed;
                break;
        }
    }
    return counts;
}

std::string ChangeLine(const ChangeCounts& counts) {
    return std::to_string(counts.added) + " new, " + std::to_string(counts.changed) + " changed, " +
           std::to_string(counts.unchanged) + " unchanged, " + std::to_string(counts.gone) +
           " gone, " + std::to_string(counts.failed) + " failed";
}

const char* ChangeName(const sElemList& element) {
    switch (element.m_nChange) {
        case ElementChange::New:
            return "new";
        case ElementChange::Changed:
            return "changed";
        case ElementChange::Unchanged:
            return "unchanged";
        case ElementChange::Gone:
            return "gone";
        case ElementChange::Failed:
            return "failed";
        case ElementChange::None:
            break;
    }
    return "";
}

std::string ReportLines(const ElemList& list) {
    std::string out;
    for (const auto& element : list) {
        if (element->m_nChange == ElementChange::None) continue;
        const bool stored = element->m_nChange == ElementChange::New ||
                            element->m_nChange == ElementChange::Changed ||
                            element->m_nChange == ElementChange::Unchanged;
        out += "{\"url\": ";
        AppendJsonString(out, element->m_Url);
        out += ", \"status\": \"";
        out += ChangeName(*element);
        out += "\", \"local\": ";
        AppendJsonString(out, element->m_LocalPath);
        out += ", \"bytes\": " + std::to_string(stored ? element->m_nSize : 0);
        // Only with rendering on: the lines of other runs stay as they were.
        if (element->m_nRender != RenderOutcome::None)
            out += std::string(", \"rendered\": \"") + RenderOutcomeName(element->m_nRender) + '"';
        if (element->m_bByScripts) out += ", \"found_by_scripts\": true";
        out += "}\n";
    }
    return out;
}

std::string RenderReportLine(const ElemList& list, const std::string& stopMessage) {
    std::size_t outcomes[static_cast<std::size_t>(RenderOutcome::Stopped) + 1] = {};
    std::size_t byScripts = 0;
    for (const auto& element : list) {
        ++outcomes[static_cast<std::size_t>(element->m_nRender)];
        if (element->m_bByScripts) ++byScripts;
    }
    const auto count = [&](RenderOutcome outcome) {
        return std::to_string(outcomes[static_cast<std::size_t>(outcome)]);
    };
    const std::size_t pages = list.size() - outcomes[static_cast<std::size_t>(RenderOutcome::None)];
    std::string out = "{\"summary\": \"rendering\", \"pages\": " + std::to_string(pages) +
                      ", \"quiet\": " + count(RenderOutcome::Quiet) +
                      ", \"cut\": " + count(RenderOutcome::Cut) +
                      ", \"failed\": " + count(RenderOutcome::Failed) +
                      ", \"stopped\": " + count(RenderOutcome::Stopped) +
                      ", \"found_by_scripts\": " + std::to_string(byScripts) + ", \"message\": ";
    AppendJsonString(out, stopMessage);
    return out + "}\n";
}

std::string RefusedReportLines(const std::vector<RobotsCache::Refusal>& refused) {
    std::string out;
    for (const RobotsCache::Refusal& refusal : refused) {
        out += "{\"url\": ";
        AppendJsonString(out, refusal.address);
        out += ", \"status\": \"refused by robots.txt\", \"local\": \"\", \"bytes\": 0, \"rule\": ";
        AppendJsonString(out, refusal.rule);
        out += "}\n";
    }
    return out;
}
