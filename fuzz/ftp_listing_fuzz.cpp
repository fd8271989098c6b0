// SPDX-License-Identifier: MIT
// The FTP listing parser: any answer is read; every entry has a name that is one harmless path
// component, and its line of the listing page is one link.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/FtpListing.h"
#include "engine/FtpListingPage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    constexpr std::int64_t kNow = 1797600000;  // December 2026
    for (const FtpEntry& entry : ParseFtpListing(text, kNow)) {
        if (entry.name.empty() || entry.name == "." || entry.name == "..") std::abort();
        for (unsigned char c : entry.name)
            if (c == '/' || c < 0x20 || c == 0x7f) std::abort();
        const std::string line = FtpListingPageLine(entry);
        if (line.find('\n') != line.rfind('\n')) std::abort();
        if (line.find("<a ") == std::string::npos) std::abort();
    }
    return 0;
}
