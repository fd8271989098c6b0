// SPDX-License-Identifier: MIT
// The site window's tree while a copy from the local server runs: the first stored page is
// shown with its path open, the newest items stay in view, and a user who moved away keeps
// the place chosen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <ostream>
#include <string>

#include "app/AppFixture.h"
#include "app/CMainFrame.h"
#include "app/GuiTestSupport.h"
#include "app/Resource.h"
#include "site/CVandorDoc.h"
#include "support/Gate.h"
#include "support/TestHttpServer.h"
#include "views/CChildFrame.h"
#include "views/CPaneContainerView.h"
#include "views/MyTree.h"
#include "views/SiteDocument.h"

namespace {

using testsupport::Response;

constexpr int kFirstWave = 120;  // pages of /site/, beside index.html and hub.html
constexpr int kSecondWave = 60;  // pages of /site/more/, linked from hub.html

std::string Number(int i) {
    std::string n = std::to_string(i);
    return std::string(3 - n.size(), '0') + n;
}

Response Page(const std::string& body) {
    return Response{.body = "<html>" + body + "</html>"};
}

// Notches of the mouse wheel over the tree, up for positive counts, as the user turns it.
void Wheel(MyTree* tree, int notches) {
    const QPointF at = tree->viewport()->rect().center();
    QWheelEvent event(at, tree->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(tree->viewport(), &event);
}

// Whether the item is shown whole in the tree's viewport.
bool InView(MyTree* tree, QTreeWidgetItem* item) {
    const QRect rect = tree->visualItemRect(item);
    return !rect.isEmpty() && tree->viewport()->rect().contains(rect);
}

bool PathOpen(const QTreeWidgetItem* item) {
    for (const QTreeWidgetItem* p = item->parent(); p != nullptr; p = p->parent())
        if (!p->isExpanded()) return false;
    return true;
}

QTreeWidgetItem* Find(MyTree* tree, const char* text) {
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.size() == 1 ? found.front() : nullptr;
}

// A key pressed in the tree with the newest item current, as after a click on it.
void KeyFromNewest(MyTree* tree, Qt::Key key) {
    QTreeWidgetItem* site = Find(tree, "site");
    tree->setCurrentItem(site->child(site->childCount() - 1));
    QTest::keyClick(tree, key);
}

// What the user does while the first wave is shown, and whether the tree then follows the
// second wave.
struct UserMove {
    const char* name;
    std::function<void(MyTree*)> move;
    bool follows;
};

void PrintTo(const UserMove& m, std::ostream* os) {
    *os << m.name;
}

class TreeDuringCopy : public guitest::AppFixture, public ::testing::WithParamInterface<UserMove> {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start());
        const std::string links = ServeWave("", "p", kFirstWave, first, "first");
        server.Serve("/site/index.html", Page(links + "<a href=\"hub.html\">hub</a>"));
        const std::string more = ServeWave("more/", "q", kSecondWave, second, "second");
        server.ServeWith("/site/hub.html", [this, more](const testsupport::Request&) {
            first.opened.wait();
            return Page(more);
        });
    }
    // Serves count pages of /site/folder, each held back until gate opens; the links to them.
    std::string ServeWave(const std::string& folder, const char* prefix, int count,
                          testsupport::Gate& gate, const std::string& text) {
        std::string links;
        for (int i = 0; i < count; ++i) {
            const std::string name = prefix + Number(i) + ".html";
            links += "<a href=\"" + folder + name + "\">" + name + "</a>";
            server.ServeWith("/site/" + folder + name, [&gate, text](const testsupport::Request&) {
                gate.opened.wait();
                return Page("<p>" + text + "</p>");
            });
        }
        return links;
    }
    void TearDown() override {
        first.Open();
        second.Open();
        AppFixture::TearDown();
    }

    testsupport::Gate first, second;
    testsupport::TestHttpServer server;
};

TEST_P(TreeDuringCopy, ShowsTheNewestItemsUnlessTheUserMovedAway) {
    const UserMove& user = GetParam();
    SiteDocument* doc = ActiveDocument();
    MyTree* tree = ActiveChild()->Container()->Tree();
    QScrollBar* bar = tree->verticalScrollBar();
    Frame()->SetAddressText(server.url("/site/index.html"));
    Trigger(res::ID_SITE_DOWNLOAD);

    // The first stored page: its path is open and it is in view.
    QTreeWidgetItem* index = nullptr;
    ASSERT_TRUE(guitest::WaitUntil([&] { return (index = Find(tree, "index.html")) != nullptr; }));
    EXPECT_TRUE(PathOpen(index));
    EXPECT_TRUE(InView(tree, index));

    first.Open();
    QTreeWidgetItem* site = index->parent();
    ASSERT_TRUE(guitest::WaitUntil([&] { return site->childCount() == kFirstWave + 2; }));
    ASSERT_TRUE(doc->Doc().IsRunning());  // the second wave is held
    ASSERT_GT(bar->maximum(), 0) << "the first wave does not fill the tree";
    EXPECT_TRUE(InView(tree, site->child(site->childCount() - 1)));

    tree->setFocus();
    user.move(tree);
    guitest::ProcessEvents();
    const int placed = bar->value();
    QTreeWidgetItem* top = tree->itemAt(0, 0);
    ASSERT_NE(top, nullptr);

    second.Open();
    // The tree may take the last batch just after the end is seen.
    QTreeWidgetItem* more = nullptr;
    ASSERT_TRUE(guitest::WaitUntil([&] {
        more = Find(tree, "more");
        return !doc->Doc().IsRunning() && more != nullptr && more->childCount() == kSecondWave;
    }));
    QTreeWidgetItem* last = more->child(kSecondWave - 1);
    if (user.follows) {
        EXPECT_TRUE(InView(tree, last));
    } else {
        EXPECT_EQ(bar->value(), placed);
        EXPECT_EQ(tree->itemAt(0, 0), top);
        EXPECT_FALSE(InView(tree, last));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Moves, TreeDuringCopy,
    ::testing::Values(
        UserMove{"Nothing", [](MyTree*) {}, true},
        UserMove{"WheelUp", [](MyTree* tree) { Wheel(tree, 1); }, false},
        // A click in the scroll bar above its handle pages up.
        UserMove{"ScrollBarClick",
                 [](MyTree* tree) {
                     QScrollBar* bar = tree->verticalScrollBar();
                     QTest::mouseClick(bar, Qt::LeftButton, {},
                                       QPoint(bar->width() / 2, bar->height() / 4));
                 },
                 false},
        UserMove{"HomeKey", [](MyTree* tree) { KeyFromNewest(tree, Qt::Key_Home); }, false},
        UserMove{"PageUpKey", [](MyTree* tree) { KeyFromNewest(tree, Qt::Key_PageUp); }, false},
        // Back at the end, the tree follows again.
        UserMove{"WheelUpAndBackDown",
                 [](MyTree* tree) {
                     Wheel(tree, 2);
                     Wheel(tree, -2);
                 },
                 true},
        UserMove{"HomeThenEndKey",
                 [](MyTree* tree) {
                     QTest::keyClick(tree, Qt::Key_Home);
                     QTest::keyClick(tree, Qt::Key_End);
                 },
                 true}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
