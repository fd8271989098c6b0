// SPDX-License-Identifier: MIT
#include "site/ValidatorsFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

#include "base/WholeFile.h"
#include "engine/ElemList.h"
#include "engine/Globals.h"
#include "site/FileMessages.h"

namespace {

constexpr std::string_view kFirstLine = "Trawlix validators 1";

std::string DocumentLine(std::string_view documentBytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char c : documentBytes) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    char line[64];
    std::snprintf(line, sizeof line, "document %zu %016llx", documentBytes.size(),
                  static_cast<unsigned long long>(hash));
    return line;
}

// A field may hold any byte but the separators and other control characters: what is read
// back goes into request lines.
bool FitsInField(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

std::string Damaged(const std::string& name) {
    return "The validators file " + name +
           " is damaged and was not used: the stored copies are checked by their dates.";
}

}  // namespace

std::string ValidatorsPath(const std::string& documentPath) {
    return documentPath + ".validators";
}

std::string SerializeValidators(std::string_view documentBytes, const ElemList& list) {
    std::string lines;
    std::lock_guard lock(ElementLock);
    for (const auto& element : list) {
        if (element->m_ETag.empty() && element->m_LastModified.empty()) continue;
        // Only the first element of an address is found again when the file is read.
        if (element->m_Url.empty() || !FitsInField(element->m_Url) ||
            !FitsInField(element->m_ETag) || !FitsInField(element->m_LastModified) ||
            list.Find(element->m_Url) != element.get())
            continue;
        lines += element->m_Url + '\t' + element->m_ETag + '\t' + element->m_LastModified + '\n';
    }
    if (lines.empty()) return {};
    return std::string(kFirstLine) + '\n' + DocumentLine(documentBytes) + '\n' + lines;
}

std::string ParseValidators(std::string_view bytes, std::string_view documentBytes,
                            const std::string& nameForMessages, ElemList& list) {
    if (bytes.empty() || bytes.back() != '\n') return Damaged(nameForMessages);
    bytes.remove_suffix(1);
    const std::vector<std::string_view> lines = Split(bytes, '\n');
    if (lines.size() < 2 || lines[0] != kFirstLine || !lines[1].starts_with("document "))
        return Damaged(nameForMessages);
    if (lines[1] != DocumentLine(documentBytes)) {
        return "The validators file " + nameForMessages +
               " belongs to another version of the document and was not used: the stored "
               "copies are checked by their dates.";
    }
    struct Entry {
        sElemList* element;
        std::string_view etag;
        std::string_view lastModified;
    };
    std::vector<Entry> entries;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const std::vector<std::string_view> fields = Split(lines[i], '\t');
        if (fields.size() != 3 || fields[0].empty() || !FitsInField(fields[1]) ||
            !FitsInField(fields[2]) || !FitsInField(fields[0]))
            return Damaged(nameForMessages);
        // An address the document does not list has nothing to validate.
        if (sElemList* element = list.Find(std::string(fields[0])))
            entries.push_back({element, fields[1], fields[2]});
    }
    for (const Entry& entry : entries) {
        entry.element->m_ETag = entry.etag;
        entry.element->m_LastModified = entry.lastModified;
    }
    return "";
}

std::string WriteValidatorsFile(const std::string& documentPath, std::string_view documentBytes,
                                const ElemList& list) {
    const std::string path = ValidatorsPath(documentPath);
    const std::string bytes = SerializeValidators(documentBytes, list);
    if (bytes.empty()) {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return WriteFailureMessage(std::error_code(errno, std::generic_category()), path);
        return "";
    }
    const std::error_code error = WriteFileAtomically(path, bytes);
    return error ? WriteFailureMessage(error, path) : std::string();
}

std::string ReadValidatorsFile(const std::string& documentPath, std::string_view documentBytes,
                               ElemList& list) {
    const std::string path = ValidatorsPath(documentPath);
    std::string bytes;
    if (const std::error_code error = ReadWholeFile(path, bytes)) {
        if (error == std::errc::no_such_file_or_directory) return "";
        return ReadFailureMessage(error, path);
    }
    return ParseValidators(bytes, documentBytes, path, list);
}
