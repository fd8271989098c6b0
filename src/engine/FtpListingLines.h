// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Cuts a LIST answer that arrives in blocks into its lines ("\n" or "\r\n"), holding at most
// kMaxLine bytes of one line whatever the server sends: a longer line is cut there, the rest
// of it is skipped up to its end, and it is not handed out, since no entry of a listing has a
// name that long. So a listing of any size, and any line of it, is read in constant memory.
class FtpListingLines {
  public:
    static constexpr std::size_t kMaxLine = 16384;
    using LineHandler = std::function<void(std::string_view)>;

    // Hands out every line that block completes, without its "\n".
    void Add(std::string_view block, const LineHandler& line);
    // Hands out the last line when the answer ended without a line break.
    void Finish(const LineHandler& line);

  private:
    std::string m_part;  // the start of a line not yet ended
    bool m_skipping = false;
};
