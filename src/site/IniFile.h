// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// The text of an INI file, kept line by line so that a rewrite changes only the line of the
// key written: comments, blank lines, unknown keys, other sections and each line's own end
// ("\n" or "\r\n") stay byte for byte.
//
// Syntax as the Windows profile functions read it, so that a dnld.ini brought over from there
// reads the same: "[name]" opens a section (blanks inside the brackets are trimmed), "key=value" is
// an entry, a line whose first non-blank character is ';' or '#' is a comment. Section and key
// names match without regard to ASCII case; the first entry of a key in any section of that name
// wins. Blanks around key and value are trimmed and one pair of matching quotes (" or ') around the
// value is removed. There are no comments after a value: "a=1 ; x" reads "1 ; x".
class IniFile {
  public:
    IniFile() = default;
    explicit IniFile(std::string_view text);

    // Reads the file at path. On failure ec is set and the result is empty; a file that does
    // not exist gives std::errc::no_such_file_or_directory.
    static IniFile Load(const std::string& path, std::error_code& ec);

    // Writes the text to a fresh file in the folder of path (created when missing), flushed to
    // disk, and renames it over path, so that readers see the old file or the new one and
    // never a part. A symbolic link at path is written through. An existing file's permission
    // bits are kept, unless ownerOnly makes the file 0600. Returns false, with path untouched
    // and no temporary file left, on any failure.
    bool Save(const std::string& path, bool ownerOnly = false) const;

    std::optional<std::string> Get(std::string_view section, std::string_view key) const;

    // Replaces the value of the key's first entry in place, keeping the line's spelling and
    // spacing up to the value; else adds "key=value" after the last entry of the first section
    // of that name; else appends the section. A value that would not read back unchanged
    // (blanks at an end, or quotes around it) is written in double quotes. Refuses, returning
    // false and changing nothing, names or values that would break the line structure: line
    // breaks or NUL anywhere, '=' in the key, ']' in the section, an empty key.
    bool Set(std::string_view section, std::string_view key, std::string_view value);

    std::string Text() const;

  private:
    struct Line {
        std::string text;  // without its line end
        std::string end;   // "\n", "\r\n" or "" for a last line without one
    };

    // The line of the first entry of key in a section named section, or -1.
    long FindEntry(std::string_view section, std::string_view key) const;
    // The line end for new lines: that of the file's first line, "\n" for an empty file.
    std::string NewLineEnd() const;
    void InsertLine(std::size_t at, std::string text);

    std::string m_bom;  // a UTF-8 byte order mark in front of the first line, kept as it was
    std::vector<Line> m_lines;
};
