// SPDX-License-Identifier: MIT
#include "engine/RenderProtocol.h"

#include <charconv>
#include <vector>

namespace {

using Kind = RenderMessage::Kind;

struct Words {
    std::vector<std::string_view> parts;
    std::string_view rest;  // the line after the words taken
};

// The first count words and the rest of the line; nullopt when a word is missing or empty.
std::optional<Words> Split(std::string_view line, std::size_t count, bool restWanted) {
    Words words;
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t space = line.find(' ', at);
        const bool last = i + 1 == count && !restWanted;
        if (last) {
            if (space != std::string_view::npos) return std::nullopt;
            words.parts.push_back(line.substr(at));
            at = line.size();
        } else {
            if (space == std::string_view::npos) return std::nullopt;
            words.parts.push_back(line.substr(at, space - at));
            at = space + 1;
        }
        if (words.parts.back().empty()) return std::nullopt;
    }
    words.rest = line.substr(at);
    return words;
}

template <typename Number>
bool ReadNumber(std::string_view text, Number& value, Number low, Number high) {
    if (text.empty() || text.size() > 20) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= low &&
           value <= high;
}

bool ReadId(std::string_view text, std::uint32_t& id) {
    return ReadNumber<std::uint32_t>(text, id, 1, 0x7fffffff);
}

bool HasControl(std::string_view text, bool spaceToo) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f || (spaceToo && c == ' ')) return true;
    return false;
}

bool IsAddress(std::string_view text) {
    return !text.empty() && !HasControl(text, true);
}

}  // namespace

namespace render_protocol {

std::optional<RenderMessage> ParseLine(std::string_view line) {
    if (line.size() > kMaxLine || HasControl(line, false)) return std::nullopt;
    const std::size_t space = line.find(' ');
    const std::string_view verb = line.substr(0, space);
    const std::string_view after = space == std::string_view::npos ? "" : line.substr(space + 1);
    RenderMessage message;
    if (verb == "QUIT" && space == std::string_view::npos) {
        message.kind = Kind::Quit;
        return message;
    }
    if (verb == "HEADER") {
        const std::size_t colon = after.find(':');
        if (colon == 0 || colon == std::string_view::npos ||
            after.substr(0, colon).find(' ') != std::string_view::npos)
            return std::nullopt;
        message.kind = Kind::Header;
        message.text = after;
        return message;
    }
    if (verb == "COOKIE") {
        const auto words = Split(after, 1, true);
        if (!words || !IsAddress(words->parts[0]) || words->rest.empty()) return std::nullopt;
        message.kind = Kind::Cookie;
        message.word = words->parts[0];
        message.text = words->rest;
        return message;
    }
    if (verb == "READY") {
        const auto words = Split(after, 1, false);
        if (!words || !ReadNumber(words->parts[0], message.number, 1, 64)) return std::nullopt;
        message.kind = Kind::Ready;
        return message;
    }
    if (verb == "LOAD") {
        const auto words = Split(after, 3, true);
        if (!words || !ReadId(words->parts[0], message.id) ||
            !ReadNumber(words->parts[1], message.number, 1, 2) ||
            !ReadNumber(words->parts[2], message.seconds, 1, 86400) || !IsAddress(words->rest))
            return std::nullopt;
        message.kind = Kind::Load;
        message.text = words->rest;
        return message;
    }
    if (verb == "FOUND") {
        const auto words = Split(after, 2, true);
        if (!words || !ReadId(words->parts[0], message.id) || !IsAddress(words->rest))
            return std::nullopt;
        const std::string_view kind = words->parts[1];
        if (kind != "request" && kind != "link" && kind != "route") return std::nullopt;
        message.kind = Kind::Found;
        message.word = kind;
        message.text = words->rest;
        return message;
    }
    if (verb == "DOM") {
        const auto words = Split(after, 2, false);
        if (!words || !ReadId(words->parts[0], message.id) ||
            !ReadNumber(words->parts[1], message.length, std::size_t{0}, kMaxDocument))
            return std::nullopt;
        message.kind = Kind::Dom;
        return message;
    }
    if (verb == "DONE") {
        const std::size_t second = after.find(' ');
        const std::string_view idText = after.substr(0, second);
        const std::string_view rest =
            second == std::string_view::npos ? "" : after.substr(second + 1);
        if (!ReadId(idText, message.id)) return std::nullopt;
        const std::size_t third = rest.find(' ');
        const std::string_view end = rest.substr(0, third);
        if (end == "failed") {
            message.text = third == std::string_view::npos ? "" : rest.substr(third + 1);
        } else if ((end != "quiet" && end != "cut") || third != std::string_view::npos) {
            return std::nullopt;
        }
        message.kind = Kind::Done;
        message.word = end;
        return message;
    }
    return std::nullopt;
}

std::string FormatLine(const RenderMessage& message) {
    std::string line;
    const std::string id = std::to_string(message.id);
    switch (message.kind) {
        case Kind::Quit:
            line = "QUIT";
            break;
        case Kind::Header:
            line = "HEADER " + message.text;
            break;
        case Kind::Cookie:
            if (!IsAddress(message.word)) return {};
            line = "COOKIE " + message.word + " " + message.text;
            break;
        case Kind::Ready:
            line = "READY " + std::to_string(message.number);
            break;
        case Kind::Load:
            if (!IsAddress(message.text)) return {};
            line = "LOAD " + id + " " + std::to_string(message.number) + " " +
                   std::to_string(message.seconds) + " " + message.text;
            break;
        case Kind::Found:
            if (!IsAddress(message.text)) return {};
            line = "FOUND " + id + " " + message.word + " " + message.text;
            break;
        case Kind::Dom:
            line = "DOM " + id + " " + std::to_string(message.length);
            break;
        case Kind::Done:
            line = "DONE " + id + " " + message.word;
            if (message.word == "failed" && !message.text.empty()) line += " " + message.text;
            break;
    }
    // What is sent must read back as the same message.
    if (!ParseLine(line)) return {};
    line += '\n';
    return line;
}

}  // namespace render_protocol

std::optional<RenderMessage> RenderStreamReader::NextMessage() {
    if (m_broken) return std::nullopt;
    if (m_document) {
        // The document and the "\n" that closes it.
        if (m_pending.size() < m_document->length + 1) return std::nullopt;
        if (m_pending[m_document->length] != '\n') {
            m_broken = true;
            return std::nullopt;
        }
        RenderMessage message = std::move(*m_document);
        m_document.reset();
        message.text.assign(m_pending, 0, message.length);
        m_pending.erase(0, message.length + 1);
        m_scanned = 0;
        return message;
    }
    const std::size_t end = m_pending.find('\n', m_scanned);
    if (end == std::string::npos) {
        m_scanned = m_pending.size();
        if (m_pending.size() > render_protocol::kMaxLine) m_broken = true;
        return std::nullopt;
    }
    auto message = render_protocol::ParseLine(std::string_view(m_pending).substr(0, end));
    m_pending.erase(0, end + 1);
    m_scanned = 0;
    if (!message) {
        m_broken = true;
        return std::nullopt;
    }
    if (message->kind == RenderMessage::Kind::Dom) {
        m_document = std::move(message);
        return NextMessage();
    }
    return message;
}
