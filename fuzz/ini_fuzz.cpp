// SPDX-License-Identifier: MIT
// The INI reader and writer: any text is read; a key written reads back, and the rest of the
// file is kept.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "site/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    IniFile file(text);
    const auto before = file.Get("Other", "Key");
    (void)file.Get("Setup", "DownloadFolder");
    if (!file.Set("Setup", "TimeOut", "1234")) std::abort();
    IniFile reread(file.Text());
    const auto value = reread.Get("setup", "timeout");
    if (!value || *value != "1234") std::abort();
    if (reread.Get("Other", "Key") != before) std::abort();
    return 0;
}
