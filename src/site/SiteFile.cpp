// SPDX-License-Identifier: MIT
#include "site/SiteFile.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "base/WholeFile.h"
#include "engine/Globals.h"
#include "site/Archive.h"
#include "site/FileMessages.h"

namespace {

// Turns a start address and a list of elements into archive bytes and back, and moves those bytes
// to and from a file. The stream holds the address, a count, then one tagged record per element;
// the first tag introduces the class by name and later ones refer to it by number. WriteFields and
// ReadFields must agree on field order and width, because the stream carries no field names.
// Reading collects the elements in a local vector and hands them to the caller's list only once
// all have parsed, so a damaged archive adds nothing.
constexpr std::string_view kClassName = "sElemList";
constexpr std::uint16_t kSchema = 1;
constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint16_t kClassTag = 0x8000;
constexpr std::uint16_t kBigObjectTag = 0x7FFF;
constexpr std::uint32_t kBigClassTag = 0x80000000;
constexpr std::size_t kMaxClassName = 64;
// A record after the first at its smallest: a WORD tag, three empty texts, m_Time, m_nSize,
// m_wReserved, m_nDepth, m_bLoaded.
constexpr std::uint64_t kMinRecordSize = 2 + 3 * 1 + 4 + 4 + 2 + 2 + 4;

// Signed fields travel as their unsigned bit patterns: an m_nSize of -1 is written as 0xFFFFFFFF,
// and ReadFields casts it back to -1.
void WriteFields(ArchiveWriter& out, const sElemList& element) {
    out.String(element.m_Url);
    out.String(element.m_Extra);
    out.String(element.m_LocalPath);
    out.Dword(static_cast<std::uint32_t>(element.m_Time));
    out.Dword(static_cast<std::uint32_t>(element.m_nSize));
    out.Word(element.m_wReserved);
    out.Word(element.m_nDepth);
    out.Dword(static_cast<std::uint32_t>(element.m_bLoaded));
}

std::unique_ptr<sElemList> ReadFields(ArchiveReader& in) {
    auto element = std::make_unique<sElemList>();
    element->m_Url = in.String();
    element->m_Extra = in.String();
    element->m_LocalPath = in.String();
    element->m_Time = in.Dword();
    element->m_nSize = static_cast<std::int32_t>(in.Dword());
    element->m_wReserved = in.Word();
    element->m_nDepth = in.Word();
    element->m_bLoaded = static_cast<std::int32_t>(in.Dword());
    return element;
}

// The archive numbers everything it reads: 0 is the null object, then each class and each
// object in the order they appear. A record may only be a new object of the element class.
class TagReader {
  public:
    // Must run once before each record's fields, as it also advances the numbering that later tags
    // are checked against.
    void ReadElementTag(ArchiveReader& in) {
        const std::uint16_t word = in.Word();
        if (word == kNewClassTag) {
            const std::uint16_t schema = in.Word();
            const std::uint16_t nameLength = in.Word();
            // The length is tested first, so an oversized one is refused without reading the name.
            if (nameLength >= kMaxClassName || in.Raw(nameLength) != kClassName)
                throw ArchiveException(ArchiveFault::UnexpectedObject);
            if (schema != kSchema) throw ArchiveException(ArchiveFault::BadSchema);
            // Class first, then its object: in a fresh reader they become numbers 1 and 2, and the
            // next record's object becomes 3.
            m_isClass.push_back(true);
            m_isClass.push_back(false);
            return;
        }
        // Widens the short form to the long one by moving the class bit from bit 15 to bit 31:
        // 0x8001 becomes 0x80000001, a new object of class 1. The word 0x7FFF announces that the
        // long form follows.
        const std::uint32_t tag =
            word == kBigObjectTag ? in.Dword()
                                  : (std::uint32_t{word} & kClassTag) << 16 | (word & ~kClassTag);
        const std::uint32_t number = tag & ~kBigClassTag;
        if (tag & kBigClassTag) {
            // The number must belong to a class already read; one that names an object or lies
            // past the end is refused.
            if (number == 0 || number >= m_isClass.size() || !m_isClass[number])
                throw ArchiveException(ArchiveFault::BadFormat);
            m_isClass.push_back(false);
            return;
        }
        // The null object, or a second reference to something already read: either way not
        // a distinct element.
        if (number < m_isClass.size()) throw ArchiveException(ArchiveFault::UnexpectedObject);
        throw ArchiveException(ArchiveFault::BadFormat);
    }

  private:
    // Indexed by archive number; the initial false is the null object's slot 0.
    std::vector<bool> m_isClass{false};
};

}  // namespace

std::string SerializeSite(const std::string& startAddress, const ElemList& list) {
    ArchiveWriter out;
    out.String(startAddress);
    // Held from the count through the last record, so that the two match. It is released on
    // return, before WriteSiteFile touches the disk.
    std::lock_guard<std::mutex> lock(ElementLock);
    out.Reserve(out.bytes().size() + 32 + list.size() * 96);
    out.Count(static_cast<std::uint32_t>(list.size()));
    bool first = true;
    for (const auto& element : list) {
        if (first) {
            out.Word(kNewClassTag);
            out.Word(kSchema);
            out.Word(static_cast<std::uint16_t>(kClassName.size()));
            out.Raw(kClassName);
            first = false;
        } else {
            // The class is number 1 because it is the first thing numbered in the archive, giving
            // the word 0x8001.
            out.Word(kClassTag | 1);
        }
        WriteFields(out, *element);
    }
    return out.Take();
}

std::string ParseSite(std::string_view bytes, const std::string& nameForMessages,
                      std::string& startAddress, ElemList& list, SiteFileCounts& counts) {
    startAddress.clear();
    counts = {};
    std::string start;
    std::vector<std::unique_ptr<sElemList>> elements;
    std::uint32_t found = 0, fetched = 0;
    std::int64_t received = 0;
    try {
        ArchiveReader in(bytes);
        start = in.String();
        const std::uint32_t count = in.Count();
        // Refuse an impossible count before reserving room for it.
        in.Need(count * kMinRecordSize);
        elements.reserve(count);
        TagReader tags;
        for (std::uint32_t i = 0; i < count; ++i) {
            tags.ReadElementTag(in);
            elements.push_back(ReadFields(in));
            const sElemList& element = *elements.back();
            ++found;
            if (element.m_bLoaded) {
                ++fetched;
                // A size is 32 bits in the file, the sum of them 64 in memory.
                received += static_cast<std::uint32_t>(element.m_nSize);
            }
        }
    } catch (const ArchiveException& e) {
        return ArchiveMessage(e.fault(), nameForMessages);
    }
    startAddress = std::move(start);
    for (auto& element : elements) list.AddTail(std::move(element));
    counts.found = static_cast<int>(found);
    counts.fetched = static_cast<int>(fetched);
    counts.bytes = received;
    return "";
}

std::string WriteSiteFile(const std::string& path, const std::string& startAddress,
                          const ElemList& list) {
    const std::error_code error = WriteFileAtomically(path, SerializeSite(startAddress, list));
    return error ? WriteFailureMessage(error, path) : std::string();
}

std::string ReadSiteFile(const std::string& path, std::string& startAddress, ElemList& list,
                         SiteFileCounts& counts) {
    startAddress.clear();
    counts = {};
    std::string bytes;
    if (const std::error_code error = ReadWholeFile(path, bytes))
        return ReadFailureMessage(error, path);
    return ParseSite(bytes, path, startAddress, list, counts);
}
