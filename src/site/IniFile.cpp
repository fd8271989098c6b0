// SPDX-License-Identifier: MIT
#include "site/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Holds a configuration file as a list of lines, so that changing one value keeps the text of the
// others, comments included. The constructor splits the text, Get and Set classify the lines anew
// on each call, and Text joins them again. Section and key names match without regard to ASCII
// case, and the first matching entry counts. Changes stay in memory until Save, which writes a
// temporary file and renames it over the target, so a reader finds either the old content or the
// new.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Changes ASCII letters only and ignores the locale, so the bytes of UTF-8 names are compared as
// they are.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

// What one line of the file is.
struct LineKind {
    enum { Other, Section, Entry } kind = Other;
    std::string_view name;       // section or key name, trimmed
    std::size_t valueBegin = 0;  // entries: first non-blank character after '='
};

// The name is a view into text, so the line must outlive the result. Blank lines, comments, and
// lines with no '=' or nothing before it stay Other. Example: " Size = 10" is an entry named
// "Size" with valueBegin 8.
LineKind Classify(std::string_view text) {
    LineKind line;
    const std::string_view trimmed = Trim(text);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') return line;
    if (trimmed.front() == '[') {
        std::string_view name = trimmed.substr(1);
        // Text after ']' is ignored. Without a ']' find gives npos and the rest of the line is the
        // name, so "[Main" still opens section Main.
        name = name.substr(0, name.find(']'));
        line.kind = LineKind::Section;
        line.name = Trim(name);
        return line;
    }
    // Splits at the first '=', so a value may contain more of them. The position is taken in the
    // untrimmed text, because Set cuts the original line at valueBegin.
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) return line;
    line.name = Trim(text.substr(0, equals));
    if (line.name.empty()) return line;
    line.kind = LineKind::Entry;
    line.valueBegin = equals + 1;
    while (line.valueBegin < text.size() && IsBlank(text[line.valueBegin])) ++line.valueBegin;
    return line;
}

std::string ReadValue(std::string_view text, std::size_t valueBegin) {
    std::string_view value = Trim(text.substr(valueBegin));
    // Removes one matching pair only. The size test keeps a lone quote from counting as both ends.
    // Comments are not split off: "10 ; note" is read whole.
    if (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

// Counterpart of ReadValue: a value that would lose its outer blanks or quotes on reading gets one
// more pair. "a" with its quotes is stored as ""a"" and reads back as "a" with its quotes.
std::string EncodeValue(std::string_view value) {
    const bool needsQuotes =
        !value.empty() &&
        (IsBlank(value.front()) || IsBlank(value.back()) ||
         (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front()));
    if (!needsQuotes) return std::string(value);
    return "\"" + std::string(value) + "\"";
}

bool HasLineBreakOrNul(std::string_view text) {
    // The explicit length 3 is needed to include the NUL, where a plain literal would end.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Call it straight after the failed call, before another one can overwrite errno.
std::error_code LastError() {
    return std::error_code(errno, std::generic_category());
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        // write may accept only part of the data, so the loop drops what was taken and goes on
        // with the rest.
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The file a chain of symbolic links at path ends in, or path itself; written through so
// that a link into a folder of kept configuration files stays a link.
fs::path LinkTarget(fs::path path) {
    // The limit ends the walk when links point at each other in a circle. A link to a file that
    // does not exist is followed too, so that Save creates the file there.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(path, ec))) break;
        const fs::path next = fs::read_symlink(path, ec);
        if (ec) break;
        // A relative target counts from the link's own folder: /etc/a.ini pointing to
        // ../kept/a.ini gives /etc/../kept/a.ini.
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
}

// Opens a new file beside target for writing, honouring the umask like any other new file.
int CreateTemporary(const fs::path& folder, const fs::path& target, std::string& tempPath) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The temporary must lie in the target's folder, because rename cannot cross file systems.
        // The process id separates processes, the counter separates calls within one.
        tempPath = (folder / ("." + target.filename().string() + ".tmp-" +
                              std::to_string(::getpid()) + "-" + std::to_string(counter++)))
                       .string();
        // O_EXCL refuses a name that exists, so no other file is overwritten. Only that case tries
        // the next number; any other error is returned at once with errno intact.
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Makes the rename itself last through a crash. Errors are ignored, since the new content is
// already in place under its name.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

IniFile::IniFile(std::string_view text) {
    if (text.starts_with(kBom)) {
        // Kept apart from the lines: left in front of "[Main]" it would hide the bracket and the
        // section would not be recognised. Text puts it back.
        m_bom = kBom;
        text.remove_prefix(kBom.size());
    }
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        if (newline == std::string_view::npos) {
            // An empty end records that the last line had no line break. "a\r\nb" becomes "a" with
            // "\r\n" and "b" with "", which Text joins to the same bytes.
            m_lines.push_back({std::string(text), ""});
            break;
        }
        std::string_view line = text.substr(0, newline);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
            m_lines.push_back({std::string(line), "\r\n"});
        } else {
            m_lines.push_back({std::string(line), "\n"});
        }
        text.remove_prefix(newline + 1);
    }
}

IniFile IniFile::Load(const std::string& path, std::error_code& ec) {
    ec.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ec = LastError();
        return IniFile();
    }
    std::string text;
    struct stat info {};
    // Opening a directory for reading succeeds, so it has to be recognised here to give a clear
    // error.
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ec = std::make_error_code(std::errc::is_a_directory);
    } else {
        char buffer[8192];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) ec = LastError();
            if (got <= 0) break;
            text.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    // After a read error the part already read is dropped, so that a caller cannot take half a
    // file for the whole and save it back.
    return ec ? IniFile() : IniFile(text);
}

bool IniFile::Save(const std::string& path) const {
    if (path.empty()) return false;
    const fs::path target = LinkTarget(path);
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return false;

    struct stat old {};
    // The old file's permission bits are read here and given to the temporary below; otherwise the
    // rename would replace them with the defaults for new files.
    const bool hadOld = ::stat(target.c_str(), &old) == 0;
    std::string tempPath;
    const int fd = CreateTemporary(folder, target, tempPath);
    if (fd < 0) return false;
    // The data is synced before the rename, or a crash could leave the target's name on incomplete
    // content. Each step runs only if the one before it succeeded.
    bool ok = WriteAll(fd, Text()) && (!hadOld || ::fchmod(fd, old.st_mode & 07777) == 0) &&
              ::fsync(fd) == 0;
    // close stands on the left so that it runs even when ok is already false.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(tempPath.c_str(), target.c_str()) == 0;
    // The rename is the last step that can fail, so at this point the target still has its old
    // content and only the temporary must go.
    if (!ok) {
        ::unlink(tempPath.c_str());
        return false;
    }
    SyncFolder(folder);
    return true;
}

// Returns the index of the line, or -1. Sections that occur twice are searched as one, since each
// header sets inSection anew. Entries above the first header are never found, even with an empty
// section name.
long IniFile::FindEntry(std::string_view section, std::string_view key) const {
    bool inSection = false;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const LineKind line = Classify(m_lines[i].text);
        if (line.kind == LineKind::Section)
            inSection = EqualsNoCase(line.name, section);
        else if (inSection && line.kind == LineKind::Entry && EqualsNoCase(line.name, key))
            return static_cast<long>(i);
    }
    return -1;
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
    const long at = FindEntry(section, key);
    // nullopt means that there is no such entry, while a line "key=" gives an empty string.
    if (at < 0) return std::nullopt;
    const std::string& text = m_lines[static_cast<std::size_t>(at)].text;
    return ReadValue(text, Classify(text).valueBegin);
}

bool IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    // Refuses what would not read back the same: a line break splits the entry, ']' ends a section
    // name early and '=' ends a key early. All refusals come before the first change, so false
    // leaves the lines untouched.
    if (HasLineBreakOrNul(section) || HasLineBreakOrNul(key) || HasLineBreakOrNul(value) ||
        section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos)
        return false;
    section = Trim(section);
    key = Trim(key);
    // A key that the reader would take for a comment or a section could never be read back.
    if (key.empty() || key.front() == ';' || key.front() == '#' || key.front() == '[') return false;

    const std::string encoded = EncodeValue(value);
    if (const long at = FindEntry(section, key); at >= 0) {
        std::string& text = m_lines[static_cast<std::size_t>(at)].text;
        // Keeps the name and the spacing around '=' and replaces the rest of the line: " Size =
        // 10" set to 20 becomes " Size = 20".
        text = text.substr(0, Classify(text).valueBegin) + encoded;
        return true;
    }

    const std::string entry = std::string(key) + "=" + encoded;
    long sectionLine = -1;
    std::size_t insertAt = 0;
    // Looks for the place after the last entry of the first matching section, or right below its
    // header if it has none. With "[A]", "x=1", a blank line and "[B]", insertAt ends at 2, so the
    // new entry stands above the blank line.
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const LineKind line = Classify(m_lines[i].text);
        if (line.kind == LineKind::Section) {
            if (sectionLine >= 0) break;
            if (EqualsNoCase(line.name, section)) {
                sectionLine = static_cast<long>(i);
                insertAt = i + 1;
            }
        } else if (sectionLine >= 0 && line.kind == LineKind::Entry) {
            insertAt = i + 1;
        }
    }
    if (sectionLine < 0) {
        insertAt = m_lines.size();
        // The increment moves insertAt past the new header, so the entry lands below it.
        InsertLine(insertAt++, "[" + std::string(section) + "]");
    }
    InsertLine(insertAt, entry);
    return true;
}

// Takes the first line break found in the file, so that added lines match a file with "\r\n".
std::string IniFile::NewLineEnd() const {
    for (const Line& line : m_lines)
        if (!line.end.empty()) return line.end;
    return "\n";
}

void IniFile::InsertLine(std::size_t at, std::string text) {
    const std::string end = NewLineEnd();
    // A last line without a line break gets one first; otherwise "x=1" and a new "y=2" would run
    // together as "x=1y=2".
    if (at > 0 && m_lines[at - 1].end.empty()) m_lines[at - 1].end = end;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), Line{std::move(text), end});
}

std::string IniFile::Text() const {
    std::string text = m_bom;
    for (const Line& line : m_lines) text += line.text + line.end;
    return text;
}
