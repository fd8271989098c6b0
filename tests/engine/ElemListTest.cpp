// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ElemList.h"
#include "engine/MyParser.h"

namespace {

std::unique_ptr<sElemList> Element(const std::string& url, int loaded = 0) {
    auto element = std::make_unique<sElemList>();
    element->m_Url = url;
    element->m_bLoaded = loaded;
    return element;
}

std::vector<std::string> TakeAll(ElemList& list) {
    std::vector<std::string> taken;
    while (sElemList* element = list.TakeNext()) {
        taken.push_back(element->m_Url);
        element->m_bInWork = 0;
        element->m_bDone = 1;
    }
    return taken;
}

TEST(ElemList, NewElementHasTheInitialValues) {
    sElemList element;
    EXPECT_EQ(element.m_bInWork, 0);
    EXPECT_EQ(element.m_bDone, 0);
    EXPECT_EQ(element.m_bLoaded, 0);
    EXPECT_EQ(element.m_nDepth, 0);
    EXPECT_EQ(element.m_Url, "");
    EXPECT_EQ(element.m_LocalPath, "");
    EXPECT_EQ(element.m_Extra, "");
    EXPECT_EQ(element.m_Time, 0);
    EXPECT_EQ(element.m_nSize, 0);
    EXPECT_EQ(element.m_wReserved, 0);
    EXPECT_EQ(element.m_hTreeItem, nullptr);
}

TEST(ElemList, TakesInCreationOrderFromTheHead) {
    ElemList list;
    list.AddHead(Element("http://host/"));
    for (const char* url : {"http://host/a", "http://host/b", "http://host/c"})
        list.AddTail(Element(url));
    EXPECT_EQ(TakeAll(list), (std::vector<std::string>{"http://host/", "http://host/a",
                                                       "http://host/b", "http://host/c"}));
    // Elements appended after the list ran dry are still taken.
    list.AddTail(Element("http://host/d"));
    EXPECT_EQ(TakeAll(list), std::vector<std::string>{"http://host/d"});
}

TEST(ElemList, TakePassesOverWorkDoneAndEmptyAddresses) {
    ElemList list;
    sElemList* inWork = list.AddTail(Element("http://host/busy"));
    inWork->m_bInWork = 1;
    sElemList* emptyNew = list.AddTail(Element(""));
    sElemList* emptyStored = list.AddTail(Element("", 1));
    sElemList* stored = list.AddTail(Element("http://host/stored", 1));

    sElemList* taken = list.TakeNext();
    ASSERT_EQ(taken, stored);
    EXPECT_EQ(taken->m_bInWork, 1);
    EXPECT_EQ(emptyNew->m_bDone, 1) << "a new element without address is marked done";
    EXPECT_EQ(emptyStored->m_bDone, 0) << "a stored element without address stays as it is";
    EXPECT_EQ(list.TakeNext(), nullptr);
    // The element in work is still passed over once its neighbour is done.
    inWork->m_bInWork = 0;
    inWork->m_bDone = 1;
    EXPECT_EQ(list.TakeNext(), nullptr);
}

TEST(ElemList, AnElementHeldLongDoesNotHideWhatIsOpenBehindThousandsDone) {
    ElemList list;
    sElemList* held = list.AddTail(Element("http://host/slow"));
    for (int i = 0; i < 5000; ++i) list.AddTail(Element("http://host/" + std::to_string(i)));
    ASSERT_EQ(list.TakeNext(), held);
    EXPECT_EQ(TakeAll(list).size(), 5000u);
    EXPECT_FALSE(list.HasOpen()) << "the held element is in work, not open";
    EXPECT_EQ(list.TakeNext(), nullptr);

    // References found meanwhile are open at once and taken in order, the held element aside.
    list.AddTail(Element(""));
    EXPECT_FALSE(list.HasOpen()) << "a new element without address is no work";
    list.AddTail(Element("http://host/later-a"));
    list.AddTail(Element("http://host/later-b"));
    EXPECT_TRUE(list.HasOpen());
    EXPECT_EQ(TakeAll(list),
              (std::vector<std::string>{"http://host/later-a", "http://host/later-b"}));
    EXPECT_EQ(held->m_bInWork, 1);
    EXPECT_EQ(list[5001]->m_bDone, 1) << "passed over as a take passes over it";

    held->m_bInWork = 0;
    held->m_bDone = 1;
    EXPECT_FALSE(list.HasOpen());
    EXPECT_EQ(list.Find("http://host/slow"), held);
}

TEST(ElemList, SearchesStayExactWhileTheIndexGrows) {
    ElemList list;
    std::vector<sElemList*> firsts;
    for (int i = 0; i < 20000; ++i)
        firsts.push_back(list.AddTail(Element("http://host/p" + std::to_string(i))));
    // Twins appended after the index has grown many times still give way to the first.
    for (int i = 0; i < 20000; i += 7) list.AddTail(Element("http://host/p" + std::to_string(i)));
    for (int i = 0; i < 20000; ++i) {
        const std::string url = "http://host/p" + std::to_string(i);
        ASSERT_EQ(list.Find(url), firsts[i]) << url;
        ASSERT_EQ(list.Find(url, ElemList::Hash(url)), firsts[i]) << url;
    }
    for (const char* absent : {"http://host/p20000", "http://host/P1", "http://host/p1 ", ""})
        EXPECT_EQ(list.Find(absent), nullptr) << absent;
}

TEST(ElemList, SearchIsExactAndFindsTheFirstOfTwins) {
    ElemList list;
    sElemList* first = list.AddTail(Element("http://host/x"));
    sElemList* twin = list.AddTail(Element("http://host/x"));
    list.AddTail(Element("http://host/X"));
    EXPECT_EQ(list.Find("http://host/x"), first);
    EXPECT_NE(list.Find("http://host/X"), nullptr);
    EXPECT_EQ(list.Find("http://host/x/"), nullptr);
    EXPECT_TRUE(list.IsInList("http://host/X"));

    // The twin is taken after the first; marks made by address land on the first again.
    EXPECT_EQ(list.TakeNext(), first);
    list.Find("http://host/x")->m_bInWork = 0;
    list.Find("http://host/x")->m_bDone = 1;
    EXPECT_EQ(list.TakeNext(), twin);
    EXPECT_EQ(list.Find("http://host/x"), first);
}

TEST(ElemList, HeadElementIsFoundAndElementsStayPut) {
    ElemList list;
    sElemList* a = list.AddTail(Element("http://host/a"));
    sElemList* start = list.AddHead(Element("http://host/a"));
    EXPECT_EQ(list.Find("http://host/a"), start) << "the head is the first match";
    EXPECT_EQ(list[1], a);
    for (int i = 0; i < 1000; ++i) list.AddTail(Element("http://host/" + std::to_string(i)));
    EXPECT_EQ(list[0], start);
    EXPECT_EQ(list[1], a);
    EXPECT_EQ(list.size(), 1002u);
    list.Clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.Find("http://host/a"), nullptr);
}

}  // namespace

TEST(RecordElement, ASizeBeyondThirtyTwoBitsIsRecordedAsTheLargest) {
    MyParser parser;
    ElemList list;
    const struct {
        std::int64_t size;
        std::int32_t recorded;
    } cases[] = {
        {0, 0},
        {2147483647, 2147483647},
        {3LL << 30, 2147483647},
        {1LL << 40, 2147483647},
    };
    for (const auto& c : cases) {
        const std::string url = "http://h/" + std::to_string(c.size);
        parser.RecordElement(list, url, "/copy", c.size);
        ASSERT_NE(list.Find(url), nullptr);
        EXPECT_EQ(list.Find(url)->m_nSize, c.recorded) << c.size;
    }
}
