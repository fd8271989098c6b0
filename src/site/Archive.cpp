// SPDX-License-Identifier: MIT
#include "site/Archive.h"

namespace {

// Encodes and decodes the basic items of the document file, and turns a fault into an exception or
// a message. ArchiveWriter appends to one string and builds its wider integers from Byte, so the
// low byte comes first on any machine. ArchiveReader takes its bytes through Raw, which checks the
// remaining length and moves the position. The items carry no type mark, so reads must follow the
// order of the writes.
const char* FaultText(ArchiveFault fault) {
    switch (fault) {
        case ArchiveFault::EndOfFile:
            return "An attempt was made to access %1 past its end.";
        case ArchiveFault::UnexpectedObject:
            return "%1 contained an unexpected object.";
        case ArchiveFault::BadSchema:
            return "%1 contains an incorrect schema.";
        case ArchiveFault::BadFormat:
            break;
    }
    return "%1 has a bad format.";
}

// Expects a code point up to 0x10FFFF that is no surrogate; Utf16LeToUtf8 sees to both. Example:
// 0xE9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// i counts 2-byte units, and the caller keeps it below bytes.size() / 2. Without the unsigned
// casts a byte from 0x80 up could be sign-extended and spoil the other half.
std::uint16_t Unit(std::string_view bytes, std::size_t i) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                      static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
}

// Unpaired surrogates become U+FFFD, so the result is always valid UTF-8.
std::string Utf16LeToUtf8(std::string_view bytes) {
    const std::size_t units = bytes.size() / 2;
    std::string out;
    out.reserve(units);
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t code = Unit(bytes, i);
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < units) {
            std::uint32_t low = Unit(bytes, i + 1);
            if (low >= 0xDC00 && low < 0xE000) {
                // Each half carries ten bits. Example: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
                // 0x1F600. A high half without a partner leaves i alone, so the unit after it is
                // decoded on its own.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (code >= 0xD800 && code < 0xE000) code = 0xFFFD;
        AppendUtf8(out, code);
    }
    return out;
}

}  // namespace

// what() keeps the literal %1, because the reader does not know the file name; ArchiveMessage
// fills it in.
ArchiveException::ArchiveException(ArchiveFault fault)
    : std::runtime_error(FaultText(fault)), m_fault(fault) {}

std::string ArchiveMessage(ArchiveFault fault, const std::string& fileName) {
    std::string message = FaultText(fault);
    // Each text in FaultText must contain %1: without it, at would be npos and replace would throw
    // std::out_of_range.
    const std::size_t at = message.find("%1");
    return message.replace(at, 2, fileName);
}

void ArchiveWriter::Word(std::uint16_t value) {
    Byte(static_cast<std::uint8_t>(value));
    Byte(static_cast<std::uint8_t>(value >> 8));
}

void ArchiveWriter::Dword(std::uint32_t value) {
    Word(static_cast<std::uint16_t>(value));
    Word(static_cast<std::uint16_t>(value >> 16));
}

void ArchiveWriter::String(std::string_view text) {
    const auto n = static_cast<std::uint32_t>(text.size());
    if (n < 0xFF) {
        Byte(static_cast<std::uint8_t>(n));
    } else if (n < 0xFFFE) {
        // 0xFFFE is kept out of the WORD form because the reader takes that WORD as the 2-byte
        // character marker. Length 255 is written as FF FF 00, and length 0xFFFE as FF FF FF FE FF
        // 00 00.
        Byte(0xFF);
        Word(static_cast<std::uint16_t>(n));
    } else {
        Byte(0xFF);
        Word(0xFFFF);
        Dword(n);
    }
    m_bytes.append(text);
}

void ArchiveWriter::Count(std::uint32_t count) {
    // Counts have no marker, so unlike a string length 0xFFFE still fits the WORD form.
    if (count < 0xFFFF) {
        Word(static_cast<std::uint16_t>(count));
    } else {
        Word(0xFFFF);
        Dword(count);
    }
}

void ArchiveReader::Need(std::uint64_t n) const {
    if (n > Remaining()) throw ArchiveException(ArchiveFault::EndOfFile);
}

// The view points into the bytes given to the constructor and is valid only as long as they are.
// When Need throws, the position has not moved.
std::string_view ArchiveReader::Raw(std::size_t n) {
    Need(n);
    std::string_view bytes = m_bytes.substr(m_pos, n);
    m_pos += n;
    return bytes;
}

std::uint8_t ArchiveReader::Byte() {
    return static_cast<unsigned char>(Raw(1)[0]);
}

std::uint16_t ArchiveReader::Word() {
    std::string_view b = Raw(2);
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[0]) |
                                      static_cast<unsigned char>(b[1]) << 8);
}

std::uint32_t ArchiveReader::Dword() {
    // Two statements fix the order of the reads; inside one expression the compiler could read the
    // high half first.
    const std::uint32_t low = Word();
    const std::uint32_t high = Word();
    return low | high << 16;
}

// Touches wide only when it meets the marker, so the caller must set it to false first.
std::uint32_t ArchiveReader::Prefix(bool& wide) {
    const std::uint8_t b = Byte();
    if (b < 0xFF) return b;
    const std::uint16_t w = Word();
    if (w == 0xFFFE) {
        wide = true;
        return 0;
    }
    if (w < 0xFFFF) return w;
    return Dword();
}

std::string ArchiveReader::String() {
    bool wide = false;
    std::uint32_t n = Prefix(wide);
    if (!wide) return std::string(Raw(n));
    bool again = false;
    n = Prefix(again);
    // The marker announces a length, never a second marker.
    if (again) throw ArchiveException(ArchiveFault::BadFormat);
    // The doubling is done in 64 bits, so a large n cannot wrap to a small number and pass the
    // check.
    Need(2 * static_cast<std::uint64_t>(n));
    return Utf16LeToUtf8(Raw(2 * static_cast<std::size_t>(n)));
}

std::uint32_t ArchiveReader::Count() {
    const std::uint16_t w = Word();
    return w < 0xFFFF ? w : Dword();
}
