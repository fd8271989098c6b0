// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/GuiTestSupport.h"
#include "site/CVandorDoc.h"
#include "support/FakeFrame.h"
#include "views/MyTree.h"
#include "views/RecordingPageView.h"
#include "views/TreeImages.h"

namespace {

// One line per item, indented by depth: text, image/selected image, '*' when it carries an
// element.
std::string Dump(const QTreeWidgetItem* item, int depth) {
    std::string out(depth, ' ');
    out += item->text(0).toStdString() + ":" + std::to_string(MyTree::ImageOf(item)) + "/" +
           std::to_string(MyTree::SelectedImageOf(item)) +
           (MyTree::ElementOf(item) != nullptr ? "*" : "") + "\n";
    for (int i = 0; i < item->childCount(); ++i) out += Dump(item->child(i), depth + 1);
    return out;
}

std::string Dump(const MyTree& tree) {
    std::string out;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) out += Dump(tree.topLevelItem(i), 0);
    return out;
}

struct Arrival {
    std::string url;
    int loaded;
};

struct TreeCase {
    const char* name;
    std::vector<Arrival> arrivals;  // announced one by one, as the workers do
    std::string expected;
};

void PrintTo(const TreeCase& c, std::ostream* os) {
    *os << c.name;
}

class MyTreeRules : public ::testing::TestWithParam<TreeCase> {};

TEST_P(MyTreeRules, BuildsTheTreeFromAddressSegments) {
    const TreeCase& c = GetParam();
    MyTree tree(nullptr);
    tree.OnInitialUpdate();
    std::vector<std::unique_ptr<sElemList>> elements;
    for (const Arrival& a : c.arrivals) {
        auto element = std::make_unique<sElemList>();
        element->m_Url = a.url;
        element->m_bLoaded = a.loaded;
        tree.OnElementFetched(element.get());
        ASSERT_NE(element->m_hTreeItem, nullptr) << a.url;
        elements.push_back(std::move(element));
    }
    EXPECT_EQ(Dump(tree), c.expected);
}

// Pictures: 1/0 folder, 2/2 stored leaf, 3/3 leaf not stored.
INSTANTIATE_TEST_SUITE_P(
    Cases, MyTreeRules,
    ::testing::Values(
        TreeCase{"FoldersAndLeaf", {{"a/b/c", 1}}, "a:1/0\n b:1/0\n  c:2/2*\n"},
        // The first segment is found among the top-level items: one root per scheme, one
        // item per server below it.
        TreeCase{"OneRootPerScheme",
                 {{"http://h/index.html", 1},
                  {"http://h/x/a.html", 1},
                  {"http://g/b.html", 0},
                  {"ftp://h/p", 1}},
                 "http::1/0\n h:1/0\n  index.html:2/2*\n  x:1/0\n   a.html:2/2*\n g:1/0\n"
                 "  b.html:3/3*\nftp::1/0\n h:1/0\n  p:2/2*\n"},
        TreeCase{"EmptySegmentsYieldNothing", {{"x//y", 1}}, "x:1/0\n y:2/2*\n"},
        TreeCase{"LeadingSlash", {{"/x/y", 0}}, "x:1/0\n y:3/3*\n"},
        TreeCase{
            "AddressWithoutSlashIsATopItem", {{"root", 1}, {"leaf", 0}}, "root:2/2*\nleaf:3/3*\n"},
        // Case does not matter; the first spelling stays, also for non-ASCII letters.
        TreeCase{"CaseInsensitiveFirstSpellingKept",
                 {{"Dir/a", 1}, {"DIR/b", 1}, {"dir/A", 0}, {"Ärger/x", 1}, {"ärger/y", 1}},
                 "Dir:1/0\n a:2/2*\n b:2/2*\nÄrger:1/0\n x:2/2*\n y:2/2*\n"},
        TreeCase{"TrailingSlashAddsNoLeaf", {{"d/", 1}}, "d:1/0\n"},
        // A leaf that becomes a folder segment takes folder pictures and keeps its element.
        TreeCase{"LeafTurnsIntoFolder",
                 {{"a/x", 1}, {"a/b", 0}, {"a/b/c", 1}},
                 "a:1/0\n x:2/2*\n b:1/0*\n  c:2/2*\n"},
        // A second announcement finds the leaf and leaves it as it was.
        TreeCase{"SecondAnnouncementKeepsLeaf",
                 {{"root", 1}, {"p", 0}, {"p", 1}},
                 "root:2/2*\np:3/3*\n"}),
    [](const auto& row) { return std::string(row.param.name); });

class MyTreeDocument : public ::testing::Test {
  protected:
    sElemList* Add(const std::string& url, int loaded, const std::string& path = "") {
        auto element = std::make_unique<sElemList>();
        element->m_Url = url;
        element->m_bLoaded = loaded;
        element->m_LocalPath = path;
        return doc.m_ElemList.AddTail(std::move(element));
    }

    testsupport::FakeFrame frame;
    CVandorDoc doc{frame, nullptr, nullptr, nullptr};
};

TEST_F(MyTreeDocument, BulkFillAppendsLeavesButSharesFolders) {
    Add("root", 1);
    sElemList* first = Add("d/e", 1);
    sElemList* second = Add("d/e", 0);
    Add("d/f", 1);
    MyTree tree(&doc);
    tree.OnInitialUpdate();
    EXPECT_FALSE(tree.IsBulkFill());
    // During the fill the duplicates get leaves of their own; by message they would share one.
    EXPECT_EQ(Dump(tree), "root:2/2*\nd:1/0\n e:2/2*\n e:3/3*\n f:2/2*\n");
    EXPECT_NE(first->m_hTreeItem, second->m_hTreeItem);
    EXPECT_EQ(MyTree::ElementOf(static_cast<QTreeWidgetItem*>(second->m_hTreeItem)), second);

    auto third = std::make_unique<sElemList>();
    third->m_Url = "d/e";
    tree.OnElementFetched(third.get());
    EXPECT_EQ(third->m_hTreeItem, first->m_hTreeItem);
}

TEST_F(MyTreeDocument, DoubleClickShowsTheLocalCopyOfTheSelectedElement) {
    Add("h/a.html", 1, "/dl/h/a.html");
    Add("h/sub/", 1, "/dl/h/sub/index_1.html");
    Add("h/sub/x/y.html", 0);
    RecordingPageView page;
    doc.AddView(&page);
    MyTree tree(&doc);
    tree.resize(300, 300);
    tree.show();
    tree.OnInitialUpdate();
    tree.expandAll();

    struct Click {
        std::vector<int> path;  // child indexes from the top item
        int navigations;
        std::string target;
    };
    const std::vector<Click> clicks = {
        {{0}, 1, "/dl/h/a.html"},               // a leaf
        {{1}, 2, "/dl/h/sub/index_1.html"},     // a folder that stands for an element
        {{1, 0}, 2, "/dl/h/sub/index_1.html"},  // a folder of no element: nothing
        {{1, 0, 0}, 3, ""},                     // never stored: the empty path
    };
    for (const Click& click : clicks) {
        QTreeWidgetItem* item = tree.topLevelItem(0);
        for (int index : click.path) item = item->child(index);
        tree.setCurrentItem(item);
        tree.expandAll();  // a double-click on a folder folds it
        const QRect rect = tree.visualItemRect(item);
        // A double-click counts on the item the press went to, as a real one does.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, rect.center());
        EXPECT_EQ(page.NavigateCount(), click.navigations) << item->text(0).toStdString();
        EXPECT_EQ(page.LastTarget(), click.target);
        EXPECT_TRUE(page.LastLocalMode());
    }
    doc.RemoveView(&page);
}

TEST_F(MyTreeDocument, SecondTreeTakesOverTheElementsItems) {
    Add("h/a.html", 1, "/dl/h/a.html");
    RecordingPageView page;
    doc.AddView(&page);
    MyTree first(&doc);
    first.OnInitialUpdate();
    MyTree second(&doc);
    second.OnInitialUpdate();
    // The first tree's leaf no longer stands for the element.
    first.setCurrentItem(first.topLevelItem(0)->child(0));
    first.OnDblclk();
    EXPECT_EQ(page.NavigateCount(), 0);
    second.setCurrentItem(second.topLevelItem(0)->child(0));
    second.OnDblclk();
    EXPECT_EQ(page.LastTarget(), "/dl/h/a.html");
    doc.RemoveView(&page);
}

TEST(MyTree, SelectingAnItemExpandsItAndFoldsTheOneSelectedBefore) {
    MyTree tree(nullptr);
    tree.OnInitialUpdate();
    sElemList a, b;
    a.m_Url = "h/x/a";
    b.m_Url = "h/y/b";
    for (sElemList* e : {&a, &b}) tree.OnElementFetched(e);
    QTreeWidgetItem* x = tree.topLevelItem(0)->child(0);
    QTreeWidgetItem* y = tree.topLevelItem(0)->child(1);
    tree.setCurrentItem(x);
    EXPECT_TRUE(x->isExpanded());
    tree.setCurrentItem(x->child(0));  // within x: x stays open
    EXPECT_TRUE(x->isExpanded());
    tree.setCurrentItem(x);
    tree.setCurrentItem(y);
    EXPECT_TRUE(y->isExpanded());
    EXPECT_FALSE(x->isExpanded());
}

TEST(TreeImages, FourDistinctPicturesWithTransparentCorners) {
    std::vector<QImage> images;
    for (int i = 0; i < TreeImages::kCount; ++i) {
        images.push_back(TreeImages::Image(i));
        EXPECT_EQ(images.back().size(), QSize(16, 16));
        EXPECT_EQ(qAlpha(images.back().pixel(0, 15)), 0) << i;
    }
    for (int i = 0; i < TreeImages::kCount; ++i)
        for (int j = i + 1; j < TreeImages::kCount; ++j) EXPECT_NE(images[i], images[j]);
    // The stop sign: red with a yellow bar across.
    EXPECT_EQ(QColor(images[TreeImages::kNotStored].pixel(8, 3)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(images[TreeImages::kNotStored].pixel(8, 8)), QColor(255, 255, 0));
    EXPECT_EQ(TreeImages::Strip().size(), QSize(64, 16));
}

// Whether the picture, drawn on the tree's white background, appears anywhere in the row.
bool RowShows(const QImage& tree, const QRect& row, int picture) {
    QImage expected(TreeImages::kSize, TreeImages::kSize, QImage::Format_RGB32);
    expected.fill(Qt::white);
    QPainter(&expected).drawImage(0, 0, TreeImages::Image(picture));
    for (int y = row.top(); y + TreeImages::kSize <= row.bottom() + 1; ++y)
        for (int x = row.left(); x + TreeImages::kSize <= row.right() + 1; ++x)
            if (tree.copy(x, y, TreeImages::kSize, TreeImages::kSize) == expected) return true;
    return false;
}

TEST(MyTree, EachRowShowsThePictureOfItsKind) {
    MyTree tree(nullptr);
    tree.resize(300, 200);
    tree.OnInitialUpdate();
    sElemList stored, missing;
    stored.m_Url = "h/stored.html";
    stored.m_bLoaded = 1;
    missing.m_Url = "h/missing.html";
    for (sElemList* e : {&stored, &missing}) tree.OnElementFetched(e);
    tree.expandAll();
    tree.clearSelection();
    tree.setCurrentItem(nullptr);

    struct Row {
        const QTreeWidgetItem* item;
        int picture;
    };
    const QTreeWidgetItem* top = tree.topLevelItem(0);
    const std::vector<Row> rows = {{top, TreeImages::kClosedFolder},
                                   {top->child(0), TreeImages::kStoredPage},
                                   {top->child(1), TreeImages::kNotStored}};
    const QImage image = guitest::Render(tree.viewport());
    for (const Row& row : rows) {
        const QRect rect = tree.visualItemRect(row.item);
        for (int picture = 0; picture < TreeImages::kCount; ++picture)
            EXPECT_EQ(RowShows(image, rect, picture), picture == row.picture)
                << row.item->text(0).toStdString() << " picture " << picture;
    }
    // A selected folder shows the open one.
    const QImage selected = top->icon(0).pixmap(TreeImages::kSize, QIcon::Selected).toImage();
    EXPECT_EQ(selected.convertToFormat(QImage::Format_ARGB32),
              TreeImages::Image(TreeImages::kOpenFolder));
}

}  // namespace
