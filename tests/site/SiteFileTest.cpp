// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Globals.h"
#include "site/SiteFile.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

namespace {

using testsupport::TempDir;

// Checks the binary site document byte by byte in both directions. A document is the start
// address, an element count and one record per element, each opening with a tag for its class;
// numbers are stored low byte first. Bytes, Text, Record and Document build raw input, and Parse
// runs it through ParseSite without touching the disk. SerializeSite and WriteSiteFile produce
// documents from an ElemList. The parse, read and write calls return an empty message on success.
std::string Bytes(std::initializer_list<unsigned> values) {
    std::string out;
    for (unsigned v : values) out.push_back(static_cast<char>(v));
    return out;
}

// A short text with its one-byte prefix.
std::string Text(const std::string& s) {
    // The length must not exceed 254, because a first byte of 0xFF announces a longer prefix.
    return static_cast<char>(s.size()) + s;
}

// The first record introduces the class this way. Classes and elements are numbered together as
// they are read, so the class becomes 1 and the first element 2.
const std::string kNewClass = Bytes({0xFF, 0xFF, 0x01, 0x00, 0x09, 0x00}) + "sElemList";
// Low byte first this is 0x8001: the top bit says that a class is meant, and the rest is its
// number 1.
const std::string kClassRef = Bytes({0x01, 0x80});
// m_Extra, m_LocalPath, m_Time, m_nSize, m_wReserved, m_nDepth, m_bLoaded, all empty or 0.
const std::string kEmptyTail = Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});

// A document of start address "http://a/" whose records are given raw.
std::string Document(unsigned count, const std::string& records) {
    // The count is written in two bytes, so 2 becomes 02 00. It must stay below 0xFFFF, which
    // opens the long form of the count.
    return Text("http://a/") + Bytes({count & 0xFF, count >> 8}) + records;
}

std::string Record(const std::string& tag, const std::string& url) {
    return tag + Text(url) + kEmptyTail;
}

// The document of one element http://a/ that was never stored.
// clang-format off
const unsigned char kOneElement[] = {
    0x09, 'h',  't',  't',  'p',  ':',  '/',  '/',  'a',  '/',   // start address
    0x01, 0x00,                                                  // one element
    0xFF, 0xFF, 0x01, 0x00, 0x09, 0x00,                          // new class, schema 1, 9 bytes
    's',  'E',  'l',  'e',  'm',  'L',  'i',  's',  't',         // class name
    0x09, 'h',  't',  't',  'p',  ':',  '/',  '/',  'a',  '/',   // m_Url
    0x00,                                                        // m_Extra
    0x00,                                                        // m_LocalPath
    0x00, 0x00, 0x00, 0x00,                                      // m_Time
    0x00, 0x00, 0x00, 0x00,                                      // m_nSize
    0x00, 0x00,                                                  // m_wReserved
    0x00, 0x00,                                                  // m_nDepth
    0x00, 0x00, 0x00, 0x00,                                      // m_bLoaded
};
// clang-format on

std::string OneElementBytes() {
    // The length comes from sizeof because the array is full of zero bytes, at which a plain C
    // string would end.
    return std::string(reinterpret_cast<const char*>(kOneElement), sizeof kOneElement);
}

// The data folder is found through the path of this source file, so the source tree has to be
// there when the tests run.
std::string DataFile(const std::string& name) {
    return (std::filesystem::path(__FILE__).parent_path() / "data" / name).string();
}

// The list takes ownership; the returned pointer is for setting further fields.
sElemList* Add(ElemList& list, const std::string& url) {
    auto element = std::make_unique<sElemList>();
    element->m_Url = url;
    return list.AddTail(std::move(element));
}

struct Parsed {
    std::string message;
    std::string start;
    ElemList list;
    SiteFileCounts counts;
};

// The name site.tlx is used only in messages; no file of that name is opened.
std::unique_ptr<Parsed> Parse(const std::string& bytes) {
    auto parsed = std::make_unique<Parsed>();
    parsed->message = ParseSite(bytes, "site.tlx", parsed->start, parsed->list, parsed->counts);
    return parsed;
}

TEST(SiteFile, OneElementDocumentIsThe55BytesBothWays) {
    const std::string expected = OneElementBytes();
    ASSERT_EQ(expected.size(), 55u);
    // The stored sample and the array above must agree, so that both directions are measured
    // against the same 55 bytes.
    EXPECT_EQ(testsupport::ReadFile(DataFile("one-element.tlx")), expected);

    ElemList list;
    Add(list, "http://a/");
    EXPECT_EQ(SerializeSite("http://a/", list), expected);

    std::string start;
    ElemList read;
    SiteFileCounts counts;
    ASSERT_EQ(ReadSiteFile(DataFile("one-element.tlx"), start, read, counts), "");
    EXPECT_EQ(start, "http://a/");
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]->m_Url, "http://a/");
    EXPECT_EQ(read[0]->m_bLoaded, 0);
    EXPECT_EQ(read.Find("http://a/"), read[0]);
    EXPECT_EQ(counts.found, 1);
    EXPECT_EQ(counts.fetched, 0);
    EXPECT_EQ(counts.bytes, 0);
}

TEST(SiteFile, TextLengthPrefixes) {
    struct Case {
        std::size_t length;
        std::string prefix;
    };
    // Up to 254 the length takes one byte; from 255 it is FF and two bytes; from 65534 it is FF,
    // FF FF and four bytes. 65534 cannot use the middle form: it would be written FF FE FF, which
    // is the marker for text in two-byte characters. 70000 is 0x11170, hence 70 11 01 00.
    const Case cases[] = {
        {0, Bytes({0x00})},
        {254, Bytes({0xFE})},
        {255, Bytes({0xFF, 0xFF, 0x00})},
        {300, Bytes({0xFF, 0x2C, 0x01})},
        {65533, Bytes({0xFF, 0xFD, 0xFF})},
        {65534, Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {70000, Bytes({0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string address(c.length, 'x');
        ElemList empty;
        // An empty document is its start address and the count 00 00.
        EXPECT_EQ(SerializeSite(address, empty), c.prefix + address + Bytes({0x00, 0x00}));

        ElemList list;
        // The same text goes through the start address and two fields of the record, so each place
        // has to handle each prefix.
        Add(list, address)->m_LocalPath = address;
        auto parsed = Parse(SerializeSite(address, list));
        ASSERT_EQ(parsed->message, "");
        EXPECT_EQ(parsed->start, address);
        ASSERT_EQ(parsed->list.size(), 1u);
        EXPECT_EQ(parsed->list[0]->m_Url, address);
        EXPECT_EQ(parsed->list[0]->m_LocalPath, address);
    }
}

TEST(SiteFile, ManyElementsUseTheLongCountAndClassReferences) {
    // This is more than two bytes can count, so the count needs FF FF and four more bytes.
    constexpr std::size_t kCount = 70000;
    ElemList list;
    for (std::size_t i = 0; i < kCount; ++i) Add(list, "http://h/" + std::to_string(i % 10));
    const std::string bytes = SerializeSite("", list);

    // One byte for the empty start address, two for the marker and four for the count make 7.
    EXPECT_EQ(bytes.substr(0, 7), Bytes({0x00, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}));
    std::size_t at = 7;
    EXPECT_EQ(bytes.substr(at, kNewClass.size()), kNewClass);
    at += kNewClass.size();
    const std::size_t fields = 1 + 10 + kEmptyTail.size();
    at += fields;
    std::size_t references = 0;
    // Each further record is a two-byte reference and 29 bytes of fields. The class keeps number 1
    // however many elements follow, so the reference never changes. Reaching the exact end
    // afterwards shows that nothing stands between or after the records.
    for (std::size_t i = 1; i < kCount; ++i, at += kClassRef.size() + fields)
        references += bytes.compare(at, kClassRef.size(), kClassRef) == 0;
    EXPECT_EQ(references, kCount - 1);
    EXPECT_EQ(at, bytes.size());

    auto parsed = Parse(bytes);
    ASSERT_EQ(parsed->message, "");
    ASSERT_EQ(parsed->list.size(), kCount);
    EXPECT_EQ(parsed->list[69999]->m_Url, "http://h/9");
    // The same address many times over: searches find the first.
    EXPECT_EQ(parsed->list.Find("http://h/3"), parsed->list[3]);
    EXPECT_EQ(parsed->counts.found, static_cast<int>(kCount));
}

TEST(SiteFile, EveryStoredFieldSurvivesAWriteAndARead) {
    ElemList list;
    // The length is given because the address contains a zero byte: 9 characters, 2 bytes for the
    // accented letter, the zero and the x make 13.
    sElemList* full = Add(list, std::string("http://h/\xC3\xA9\0x", 13));
    full->m_Extra = "reserved text";
    full->m_LocalPath = "/tmp/mirror/h/index_1.html";
    full->m_Time = 0xFFFFFFF0;  // past 2038: the field is unsigned
    full->m_nSize = 0x7FFFFFFF;
    full->m_wReserved = 0xBEEF;
    full->m_nDepth = 0xFFFF;
    full->m_bLoaded = 1;
    // Taken by a worker when the document was saved: the work flags are not stored.
    sElemList* inWork = Add(list, "http://h/busy");
    inWork->m_bInWork = 1;
    inWork->m_bDone = 1;
    inWork->m_Time = (std::int64_t{1} << 32) + 5;  // only the low 32 bits are stored
    Add(list, "http://h/busy");

    TempDir dir;
    ASSERT_EQ(WriteSiteFile(dir / "site.tlx", "http://h/", list), "");
    std::string start;
    ElemList read;
    SiteFileCounts counts;
    ASSERT_EQ(ReadSiteFile(dir / "site.tlx", start, read, counts), "");
    EXPECT_EQ(start, "http://h/");
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0]->m_Url, full->m_Url);
    EXPECT_EQ(read[0]->m_Extra, "reserved text");
    EXPECT_EQ(read[0]->m_LocalPath, full->m_LocalPath);
    // Read as a signed 32-bit number, this would come back as -16.
    EXPECT_EQ(read[0]->m_Time, 0xFFFFFFF0);
    EXPECT_EQ(read[0]->m_nSize, 0x7FFFFFFF);
    EXPECT_EQ(read[0]->m_wReserved, 0xBEEF);
    EXPECT_EQ(read[0]->m_nDepth, 0xFFFF);
    EXPECT_EQ(read[0]->m_bLoaded, 1);
    EXPECT_EQ(read[1]->m_Time, 5);
    // An element that was in work when the document was saved is free to be taken again after
    // reading.
    for (const auto& element : read) {
        EXPECT_EQ(element->m_bInWork, 0);
        EXPECT_EQ(element->m_bDone, 0);
    }
    EXPECT_EQ(read.Find("http://h/busy"), read[1]);
    // This sets m_bInWork on the first element. The comparison below still holds, because that
    // flag is not written.
    EXPECT_EQ(read.TakeNext(), read[0]);

    // Written again, the document is the same bytes.
    EXPECT_EQ(SerializeSite(start, read), testsupport::ReadFile(dir / "site.tlx"));
}

// A save while a download runs: the count and the records come from one hold of the lock.
TEST(SiteFile, SavingWhileElementsAreAppendedWritesAWholeList) {
    ElemList list;
    Add(list, "http://a/");
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        for (int i = 0; i < 20000; ++i) {
            // Whoever changes the list holds ElementLock. The main thread does not hold it when it
            // calls SerializeSite, which takes the lock for itself; a std::mutex must not be
            // locked twice by the same thread.
            std::lock_guard<std::mutex> lock(ElementLock);
            Add(list, "http://a/" + std::to_string(i));
        }
        finished = true;
    });
    std::size_t before = 0;
    bool whole = true;
    // The body runs at least once, even if the worker finishes first, and the loop stops at the
    // first bad result.
    do {
        auto parsed = Parse(SerializeSite("http://a/", list));
        // The list only grows, so a later save may not hold fewer elements than an earlier one. A
        // count that did not match its records would give a message or a wrong size.
        whole = whole && parsed->message.empty() && parsed->list.size() >= before;
        before = parsed->list.size();
    } while (!finished && whole);
    worker.join();
    EXPECT_TRUE(whole);
    // The first element and the 20000 appended ones.
    EXPECT_EQ(Parse(SerializeSite("http://a/", list))->list.size(), 20001u);
}

TEST(SiteFile, ReadingCountsStoredElementsAndTheirBytes) {
    ElemList list;
    Add(list, "http://h/");
    sElemList* a = Add(list, "http://h/a");
    a->m_bLoaded = 1;
    a->m_nSize = 1000;
    sElemList* b = Add(list, "http://h/b");
    b->m_bLoaded = 1;
    b->m_nSize = 2500;
    // A size without a stored copy counts for nothing.
    Add(list, "http://h/c")->m_nSize = 7;

    auto parsed = Parse(SerializeSite("http://h/", list));
    ASSERT_EQ(parsed->message, "");
    // Every element counts as found, but only those with m_bLoaded set count as fetched and add
    // their size: 1000 + 2500 = 3500.
    EXPECT_EQ(parsed->counts.found, 4);
    EXPECT_EQ(parsed->counts.fetched, 2);
    EXPECT_EQ(parsed->counts.bytes, 3500);
}

TEST(SiteFile, TwoByteCharacterTextsReadAsUtf8) {
    struct Case {
        const char* what;
        std::string stored;
        std::string text;
    };
    // After this marker comes an ordinary length prefix, but it counts two-byte units and not
    // bytes.
    const std::string marker = Bytes({0xFF, 0xFE, 0xFF});
    // FF 2C 01 stands for 300 units, so 600 bytes of text follow.
    std::string long300 = marker + Bytes({0xFF, 0x2C, 0x01});
    for (int i = 0; i < 300; ++i) long300 += Bytes({'w', 0x00});
    // Units are stored low byte first. D83D and DE00 form one surrogate pair and become a single
    // character of four UTF-8 bytes. A surrogate without its partner becomes the replacement
    // character U+FFFD, and the x after it is kept.
    const Case cases[] = {
        {"empty", marker + Bytes({0x00}), ""},
        {"ascii", marker + Bytes({0x02, 'h', 0x00, 'i', 0x00}), "hi"},
        {"latin and cyrillic", marker + Bytes({0x02, 0xE9, 0x00, 0x16, 0x04}), "\xC3\xA9\xD0\x96"},
        {"surrogate pair", marker + Bytes({0x02, 0x3D, 0xD8, 0x00, 0xDE}), "\xF0\x9F\x98\x80"},
        {"lone surrogate", marker + Bytes({0x02, 0x3D, 0xD8, 'x', 0x00}), "\xEF\xBF\xBDx"},
        {"long prefix", long300, std::string(300, 'w')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same stored form serves as start address and as m_Url, so both places are tested.
        auto parsed = Parse(c.stored + Bytes({0x01, 0x00}) + kNewClass + c.stored + kEmptyTail);
        ASSERT_EQ(parsed->message, "");
        EXPECT_EQ(parsed->start, c.text);
        ASSERT_EQ(parsed->list.size(), 1u);
        EXPECT_EQ(parsed->list[0]->m_Url, c.text);
    }
}

TEST(SiteFile, GeneralTagFormsThatNameTheElementClass) {
    // The numbers run on through classes and elements: class 1, elements 2 and 3, the class again
    // as 4, then elements 5, 6 and 7. That is why the tag 04 80 names a class here. The tag FF 7F
    // is followed by a four-byte number whose top bit marks a class, so 0x80000001 means the same
    // as 0x8001.
    const std::string records =
        Record(kNewClass, "http://a/") +
        Record(Bytes({0xFF, 0x7F, 0x01, 0x00, 0x00, 0x80}), "http://a/big") +
        // The class may be introduced again; it then has a number of its own (4).
        Record(kNewClass, "http://a/again") + Record(Bytes({0x04, 0x80}), "http://a/four") +
        Record(kClassRef, "http://a/one");
    auto parsed = Parse(Document(5, records) + "trailing bytes are not read");
    ASSERT_EQ(parsed->message, "");
    std::vector<std::string> urls;
    for (const auto& element : parsed->list) urls.push_back(element->m_Url);
    EXPECT_EQ(urls, (std::vector<std::string>{"http://a/", "http://a/big", "http://a/again",
                                              "http://a/four", "http://a/one"}));
}

TEST(SiteFile, DamagedFilesAreRefusedWithTheirMessage) {
    const std::string end = "An attempt was made to access site.tlx past its end.";
    const std::string unexpected = "site.tlx contained an unexpected object.";
    const std::string schema = "site.tlx contains an incorrect schema.";
    const std::string format = "site.tlx has a bad format.";
    const std::string first = Record(kNewClass, "http://a/");
    // The header announces 0x40 = 64 bytes of name, and the padding supplies them after the 6
    // header bytes. The text is thus complete and has to be refused for the name itself, not for
    // its end.
    std::string longName = Bytes({0xFF, 0xFF, 0x01, 0x00, 0x40, 0x00}) + "sElemList";
    longName.resize(6 + 64, ' ');
    struct Case {
        const char* what;
        std::string bytes;
        std::string message;
    };
    // Counts and lengths are held against the bytes that are left before anything is read: the
    // smallest record has a 2-byte tag, an empty address of 1 byte and 18 bytes of fields, so
    // three need 63 bytes, and the row with 43 + 19 = 62 is refused. Tags are checked by kind: a
    // number not yet given out, or one used as the wrong sort, is a bad format, while a valid
    // number or class that yields no new sElemList is an unexpected object.
    const Case cases[] = {
        {"empty file", "", end},
        {"start address cut short", Bytes({0x09}) + "http", end},
        {"no count", Text("http://a/"), end},
        {"count cut short", Text("http://a/") + Bytes({0xFF, 0xFF, 0x01}), end},
        {"fewer records than counted", Document(2, first), end},
        {"record cut short", Document(2, first + kClassRef + Text("http://a/b")), end},
        {"class name cut short", Document(1, kNewClass.substr(0, 10)), end},
        {"four billion elements",
         Text("") + Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) + std::string(100, '\0'), end},
        // Short of three smallest records; read on, the second would be a null object.
        {"count beyond the smallest records", Document(3, first + std::string(19, '\0')), end},
        {"two gigabyte text", Bytes({0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80}) + "abc", end},
        {"two gigabyte 2-byte text",
         Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}) + "abc", end},
        {"odd 2-byte text", Bytes({0xFF, 0xFE, 0xFF, 0x02, 'a', 0x00, 'b'}), end},
        {"another class",
         Document(1, Record(Bytes({0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00}) + "CObject", "http://a/")),
         unexpected},
        {"class name of 64 bytes", Document(1, Record(longName, "http://a/")), unexpected},
        {"class name of 65535 bytes, not there",
         Document(1, Record(Bytes({0xFF, 0xFF, 0x01, 0x00, 0xFF, 0xFF}), "http://a/")), unexpected},
        {"null object", Document(1, Record(Bytes({0x00, 0x00}), "http://a/")), unexpected},
        {"null object, long form",
         Document(1, Record(Bytes({0xFF, 0x7F, 0x00, 0x00, 0x00, 0x00}), "http://a/")), unexpected},
        {"element read twice", Document(2, first + Record(Bytes({0x02, 0x00}), "x")), unexpected},
        {"the class as an element", Document(2, first + Record(Bytes({0x01, 0x00}), "x")),
         unexpected},
        {"schema 2",
         Document(1,
                  Record(Bytes({0xFF, 0xFF, 0x02, 0x00, 0x09, 0x00}) + "sElemList", "http://a/")),
         schema},
        {"class reference first", Document(1, Record(kClassRef, "http://a/")), format},
        {"class number 0", Document(1, Record(Bytes({0x00, 0x80}), "http://a/")), format},
        {"object not yet read", Document(2, first + Record(Bytes({0x03, 0x00}), "x")), format},
        {"an element as a class", Document(2, first + Record(Bytes({0x02, 0x80}), "x")), format},
        {"class not yet read, long form",
         Document(2, first + Record(Bytes({0xFF, 0x7F, 0x63, 0x00, 0x00, 0x80}), "x")), format},
        {"2-byte marker twice", Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0x00}), format},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto parsed = Parse(c.bytes);
        EXPECT_EQ(parsed->message, c.message);
        // After a failure the start address, the list and the counts are as they were, even where
        // the first record was good.
        EXPECT_EQ(parsed->start, "");
        EXPECT_TRUE(parsed->list.empty());
        EXPECT_EQ(parsed->counts.found, 0);
    }

    // Every proper beginning of a good document ends too early.
    const std::string good = OneElementBytes();
    // The lengths run from 0 to 54, so the cut falls inside each field and on each border between
    // fields.
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_EQ(Parse(good.substr(0, n))->message, end) << n << " bytes";
}

TEST(SiteFile, ReadFailuresNameTheFile) {
    TempDir dir;
    std::string start;
    ElemList list;
    SiteFileCounts counts;
    // Unlike the cases above, this goes through a real file, so the message has to carry the full
    // path that was passed in.
    testsupport::WriteFile(dir / "bad.tlx", Document(1, Record(kClassRef, "http://a/")));
    EXPECT_EQ(ReadSiteFile(dir / "bad.tlx", start, list, counts),
              dir / "bad.tlx" + " has a bad format.");
    EXPECT_EQ(ReadSiteFile(dir / "none.tlx", start, list, counts),
              dir / "none.tlx" + " was not found.");
    // One list serves both failed reads and has to stay empty after them.
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(start, "");
}

TEST(SiteFile, SavingReplacesTheFileWhole) {
    TempDir dir;
    const std::string path = dir / "site.tlx";
    ElemList list;
    Add(list, "http://a/");
    testsupport::WriteFile(path, "old contents");
    // A mode other than the usual 0644 shows whether the new file takes over the permissions of
    // the old one.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);

    ASSERT_EQ(WriteSiteFile(path, "http://a/", list), "");
    EXPECT_EQ(testsupport::ReadFile(path), OneElementBytes());
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(testsupport::ListFiles(dir.path()), std::vector<std::string>{"site.tlx"});

    // Saving a site does not create missing folders; it fails, names the path and leaves nothing
    // behind.
    const std::string missing = dir / "no/such/folder/site.tlx";
    const std::string message = WriteSiteFile(missing, "http://a/", list);
    EXPECT_NE(message.find(missing), std::string::npos) << message;
    EXPECT_EQ(testsupport::ListFiles(dir.path()), std::vector<std::string>{"site.tlx"});
}

TEST(SiteFile, SavingThroughALinkWritesTheLinkedDocument) {
    TempDir dir;
    testsupport::WriteFile(dir / "keep/real.tlx", "old contents");
    std::filesystem::create_symlink("keep/real.tlx", dir / "link.tlx");
    ElemList list;
    Add(list, "http://a/");

    ASSERT_EQ(WriteSiteFile(dir / "link.tlx", "http://a/", list), "");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.tlx"));
    EXPECT_EQ(testsupport::ReadFile(dir / "keep/real.tlx"), OneElementBytes());
    // The temporary file was made beside the file written, and is gone.
    EXPECT_EQ(testsupport::ListFiles(dir / "keep"), std::vector<std::string>{"real.tlx"});
}

TEST(SiteFile, FailedSaveKeepsTheOldFileAndLeavesNoTemporary) {
    TempDir dir;
    const std::string path = dir / "site.tlx";
    testsupport::WriteFile(path, "old contents");
    ElemList list;
    // With at least 31 bytes for each record the document passes 31000 bytes, far above the limit
    // of 4096 set below, so the write cannot finish.
    for (int i = 0; i < 1000; ++i) Add(list, "http://a/" + std::to_string(i));

    // A file size limit makes the write fail part way, as a full disk would.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process. When it is ignored,
    // the write call returns an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again.
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string message = WriteSiteFile(path, "http://a/", list);
    // The limit and the handler are put back before the checks, so that neither the checks nor
    // later tests run under them.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_NE(message, "");
    EXPECT_NE(message.find(path), std::string::npos) << message;
    // The old contents survive because the write that failed went to a temporary file, which is
    // then removed.
    EXPECT_EQ(testsupport::ReadFile(path), "old contents");
    EXPECT_EQ(testsupport::ListFiles(dir.path()), std::vector<std::string>{"site.tlx"});
}

}  // namespace
