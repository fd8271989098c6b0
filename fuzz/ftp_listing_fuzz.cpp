// SPDX-License-Identifier: MIT
// The FTP listing parser: any answer is read; every entry has a name that is one harmless path
// component, and its line of the listing page is one link. The answer gives the same entries
// whatever blocks it arrives in, and a line stretched past the longest line kept gives none
// while the lines after it are read as before.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/FtpListing.h"
#include "engine/FtpListingLines.h"
#include "engine/FtpListingPage.h"

namespace {

constexpr std::int64_t kNow = 1797600000;  // December 2026

std::vector<FtpEntry> InBlocks(std::string_view text, std::size_t blockSize) {
    std::vector<FtpEntry> entries;
    const auto take = [&](std::string_view line) {
        if (line.size() > FtpListingLines::kMaxLine) std::abort();
        if (auto entry = ParseFtpListingLine(line, kNow)) entries.push_back(std::move(*entry));
    };
    FtpListingLines lines;
    for (std::size_t at = 0; at < text.size(); at += blockSize) {
        lines.Add(text.substr(at, blockSize), take);
    }
    lines.Finish(take);
    return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<FtpEntry> entries = ParseFtpListing(text, kNow);
    for (const FtpEntry& entry : entries) {
        if (entry.name.empty() || entry.name == "." || entry.name == "..") std::abort();
        for (unsigned char c : entry.name)
            if (c == '/' || c < 0x20 || c == 0x7f) std::abort();
        const std::string line = FtpListingPageLine(entry);
        if (line.find('\n') != line.rfind('\n')) std::abort();
        if (line.find("<a ") == std::string::npos) std::abort();
    }
    if (size == 0) return 0;

    const std::size_t blockSize = data[0] % 97 + 1;
    if (InBlocks(text, blockSize) != entries) std::abort();

    // The first line, repeated until it passes the longest line kept, then the rest.
    const std::size_t end = text.find('\n');
    const std::string_view first = text.substr(0, end);
    const std::string_view rest =
        end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    std::string stretched;
    while (stretched.size() <= FtpListingLines::kMaxLine) {
        stretched += first.empty() ? std::string_view(" ") : first;
    }
    if (end != std::string_view::npos) stretched += '\n';
    stretched += rest;
    if (InBlocks(stretched, blockSize * 61) != ParseFtpListing(rest, kNow)) std::abort();
    return 0;
}
