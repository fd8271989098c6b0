// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The line protocol between a front end and trawlix-render, spoken over one stream socket.
// Each message is one line of words separated by single spaces and ended by "\n"; the last
// field (an address or a text) is the rest of the line. A DOM line is followed by exactly the
// number of bytes it gives and one "\n". Front end to renderer:
//   HEADER <name>: <value>              a line sent with every request the renderer makes
//   COOKIE <address> <set-cookie>       a cookie of the download, as a Set-Cookie value,
//                                       kept as if the answer at the address had set it
//   LOAD <id> <mode> <seconds> <address> mode 1: addresses only; 2: the document as well
//   QUIT
// Renderer to front end:
//   READY <pages>                       once, when it takes LOAD lines
//   FOUND <id> <kind> <address>         kind: request, link or route
//   DOM <id> <length>                   then the serialised document
//   DONE <id> <end>                     end: quiet, cut, or failed and a reason
struct RenderMessage {
    enum class Kind { Header, Cookie, Load, Quit, Ready, Found, Dom, Done };
    Kind kind = Kind::Quit;
    std::uint32_t id = 0;
    int number = 0;          // LOAD: mode; READY: pages
    int seconds = 0;         // LOAD
    std::size_t length = 0;  // DOM
    std::string word;        // FOUND: kind; DONE: end; COOKIE: the address
    std::string text;        // HEADER: the line; COOKIE: the Set-Cookie value; LOAD, FOUND:
                             // the address; DONE: the reason
};

namespace render_protocol {

// Longest line either side sends or takes; a longer one is refused whole.
inline constexpr std::size_t kMaxLine = 16384;
// Largest document a DOM line may announce.
inline constexpr std::size_t kMaxDocument = 64u << 20;

// The message of one line, without its "\n"; nullopt for anything the protocol does not have
// (an unknown word, a missing or malformed number, a control character).
std::optional<RenderMessage> ParseLine(std::string_view line);
// The line of a message, with its "\n"; "" when a field cannot be sent (an address with a
// space or a control character, a text with a line end).
std::string FormatLine(const RenderMessage& message);

}  // namespace render_protocol

// Splits the bytes of a stream into messages, whatever blocks they arrive in: lines, and the
// document that follows a DOM line (delivered in the DOM message's text). A line too long,
// a malformed line or an announced document too large ends the stream: Broken() is then true
// and nothing further is delivered.
class RenderStreamReader {
  public:
    // Calls take(RenderMessage&&) for each whole message in order.
    template <typename Take>
    void Add(std::string_view bytes, Take&& take) {
        m_pending.append(bytes);
        while (auto message = NextMessage()) take(std::move(*message));
    }
    bool Broken() const { return m_broken; }

  private:
    std::optional<RenderMessage> NextMessage();

    std::string m_pending;
    std::size_t m_scanned = 0;  // bytes of m_pending already known to hold no line end
    std::optional<RenderMessage> m_document;  // a DOM line whose bytes are still coming
    bool m_broken = false;
};
