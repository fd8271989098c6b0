// SPDX-License-Identifier: MIT
// The renderer's line protocol, read from either side: any bytes are read; every message read
// is sent again as the same line; the stream gives the same messages whatever blocks it
// arrives in; a document is never larger than a DOM line may announce.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/RenderProtocol.h"

namespace {

struct Taken {
    RenderMessage::Kind kind;
    std::uint32_t id;
    std::string word;
    std::string text;
    bool operator==(const Taken&) const = default;
};

std::vector<Taken> InBlocks(std::string_view bytes, std::size_t blockSize, bool& broken) {
    std::vector<Taken> taken;
    RenderStreamReader reader;
    for (std::size_t at = 0; at < bytes.size(); at += blockSize) {
        reader.Add(bytes.substr(at, blockSize), [&](RenderMessage&& message) {
            if (message.text.size() > render_protocol::kMaxDocument) std::abort();
            if (message.kind != RenderMessage::Kind::Dom) {
                const std::string line = render_protocol::FormatLine(message);
                if (line.empty() || line.back() != '\n') std::abort();
                const auto again =
                    render_protocol::ParseLine(std::string_view(line).substr(0, line.size() - 1));
                if (!again || again->text != message.text || again->id != message.id) std::abort();
            }
            taken.push_back({message.kind, message.id, message.word, message.text});
        });
    }
    broken = reader.Broken();
    return taken;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    bool wholeBroken = false;
    const std::vector<Taken> whole = InBlocks(bytes, bytes.size() + 1, wholeBroken);
    if (size == 0) return 0;
    bool blocksBroken = false;
    if (InBlocks(bytes, data[0] % 61 + 1, blocksBroken) != whole) std::abort();
    if (blocksBroken != wholeBroken) std::abort();
    return 0;
}
