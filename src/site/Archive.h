// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

// The basic items of the document file: little-endian BYTE, WORD, DWORD, length-prefixed
// STRING and the list count. The writer always produces the single-byte string form; the
// reader also accepts the 2-byte character form and converts it from UTF-16LE to UTF-8.

enum class ArchiveFault {
    EndOfFile,         // the bytes end before an item is complete
    UnexpectedObject,  // a record that is not a distinct element
    BadSchema,         // the element class carries another schema
    BadFormat,         // a tag refers to a class or object not yet read
};

class ArchiveException : public std::runtime_error {
  public:
    explicit ArchiveException(ArchiveFault fault);
    ArchiveFault fault() const { return m_fault; }

  private:
    ArchiveFault m_fault;
};

// The message shown for a fault, with the file name in place of %1.
std::string ArchiveMessage(ArchiveFault fault, const std::string& fileName);

class ArchiveWriter {
  public:
    void Byte(std::uint8_t value) { m_bytes.push_back(static_cast<char>(value)); }
    void Word(std::uint16_t value);
    void Dword(std::uint32_t value);
    void String(std::string_view text);
    // WORD n below 0xFFFF, otherwise WORD 0xFFFF and DWORD n.
    void Count(std::uint32_t count);
    void Raw(std::string_view bytes) { m_bytes.append(bytes); }
    void Reserve(std::size_t bytes) { m_bytes.reserve(bytes); }

    const std::string& bytes() const { return m_bytes; }
    std::string Take() { return std::move(m_bytes); }

  private:
    std::string m_bytes;
};

// Reads items from bytes it does not own. Every read throws ArchiveException; a length is
// checked against the bytes left before anything is allocated for it.
class ArchiveReader {
  public:
    explicit ArchiveReader(std::string_view bytes) : m_bytes(bytes) {}

    std::uint8_t Byte();
    std::uint16_t Word();
    std::uint32_t Dword();
    std::string String();
    std::uint32_t Count();
    // The next n bytes as they are.
    std::string_view Raw(std::size_t n);

    std::size_t Remaining() const { return m_bytes.size() - m_pos; }
    // Throws EndOfFile unless n bytes are left.
    void Need(std::uint64_t n) const;

  private:
    // One length prefix; sets wide and returns 0 for the 2-byte character marker.
    std::uint32_t Prefix(bool& wide);

    std::string_view m_bytes;
    std::size_t m_pos = 0;
};
