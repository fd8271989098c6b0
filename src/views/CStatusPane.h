// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <cstdint>

// The look of one status bar pane: colours and override texts for the enabled and disabled
// state, its font and its flags (text format in bits 0-19, content kind in bits 20-23, a
// custom-drawn pane in bit 31).
class CStatusPane {
  public:
    static constexpr std::uint32_t kFormatMask = 0x000FFFFF;
    static constexpr std::uint32_t kCustom = 0x80000000;
    static constexpr std::uint32_t kDefaultFlags = 0x00100000;  // text pane, left aligned

    // Text formats of the format bits.
    static constexpr std::uint32_t DT_CENTER = 0x1;
    static constexpr std::uint32_t DT_RIGHT = 0x2;
    static constexpr std::uint32_t DT_VCENTER = 0x4;
    static constexpr std::uint32_t DT_BOTTOM = 0x8;
    static constexpr std::uint32_t DT_SINGLELINE = 0x20;

    CStatusPane() = default;
    explicit CStatusPane(const QPalette& palette, const QFont& font) { Reset(palette, font); }

    // The defaults: menu colours, a disabled text of the background halved, no override
    // texts, the given font, a left-aligned text pane.
    void Reset(const QPalette& palette, const QFont& font);

    void SetFlags(std::uint32_t flags) { m_dwFlags = flags; }
    std::uint32_t Flags() const { return m_dwFlags; }
    std::uint32_t TextFormat() const { return m_dwFlags & kFormatMask; }
    int Kind() const { return static_cast<int>((m_dwFlags >> 20) & 0xF); }
    bool IsTextPane() const { return Kind() == 1 || Kind() == 2; }
    bool IsCustomPane() const { return Kind() == 0 && (m_dwFlags & kCustom) != 0; }
    // The Qt alignment of the format bits; a vertical format needs a single-line text.
    Qt::Alignment Alignment() const;

    QColor m_crTextDisabled;
    QColor m_crTextEnabled;
    QColor m_crBackDisabled;
    QColor m_crBackEnabled;
    QString m_strTextDisabled;
    QString m_strTextEnabled;
    QFont m_font;
    std::uint32_t m_dwFlags = kDefaultFlags;
    int m_nReserved1 = 0;
    int m_nReserved2 = 0;
};
