// SPDX-License-Identifier: MIT
#include "engine/FtpListingLines.h"

void FtpListingLines::Add(std::string_view block, const LineHandler& line) {
    while (!block.empty()) {
        const std::size_t end = block.find('\n');
        const std::string_view piece = block.substr(0, end);
        if (end != std::string_view::npos && m_part.empty() && !m_skipping &&
            piece.size() <= kMaxLine) {
            line(piece);  // a whole line within the block: no copy
        } else {
            if (!m_skipping && m_part.size() + piece.size() > kMaxLine) {
                m_skipping = true;
                std::string().swap(m_part);
            }
            if (!m_skipping) m_part.append(piece);
            if (end == std::string_view::npos) return;
            if (!m_skipping) line(m_part);
            m_part.clear();
            m_skipping = false;
        }
        block.remove_prefix(end + 1);
    }
}

void FtpListingLines::Finish(const LineHandler& line) {
    if (!m_skipping && !m_part.empty()) line(m_part);
    m_part.clear();
    m_skipping = false;
}
