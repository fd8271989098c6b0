// SPDX-License-Identifier: MIT
// The page pane inside the program's windows, with each kind: the sponsor page of the first
// window, the stored copies a double-click in the tree shows, and Help Topics.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ads/PagePane.h"
#include "ads/PageTestSupport.h"
#include "ads/PageViewFactory.h"
#include "ads/SponsorPage.h"
#include "ads/StoredFileUrl.h"
#include "app/AppFixture.h"
#include "app/CMainFrame.h"
#include "app/GuiTestSupport.h"
#include "app/PageViewAppFixture.h"
#include "app/Resource.h"
#include "desktop/ProgramPaths.h"
#include "site/CVandorDoc.h"
#include "support/TestFiles.h"
#include "views/CChildFrame.h"
#include "views/CPaneContainerView.h"
#include "views/MyProgress.h"
#include "views/MyTree.h"
#include "views/SiteDocument.h"

namespace {

using guitest::Page;

class PagePaneInWindow : public guitest::PageViewAppFixture {
  protected:
    static bool WaitForLoad(PagePane* view, const QUrl& url) {
        return guitest::WaitUntil([&] { return view->LoadedUrl() == url; });
    }
};

TEST_P(PagePaneInWindow, TheFirstWindowShowsTheSponsorPageAndHelpTopicsTheManual) {
    ASSERT_TRUE(Start());
    PagePane* page = ActiveChild()->Page();
    EXPECT_EQ(page->Kind(), GetParam());
    const QUrl sponsor = QUrl::fromLocalFile(ProgramDataFolder() + "sponsor.html");
    EXPECT_TRUE(WaitForLoad(page, sponsor)) << page->LoadedUrl().toString().toStdString();

    // The manual is installed beside the program itself.
    const QString help = QStringLiteral(TRAWLIX_PROGRAM_DIR "/help.html");
    ASSERT_TRUE(QFileInfo::exists(help));
    EXPECT_EQ(QFileInfo(help).absoluteFilePath(), ProgramDataFolder() + "help.html");
    Trigger(res::ID_HELP_FINDER);
    EXPECT_TRUE(WaitForLoad(page, QUrl::fromLocalFile(help)));
    EXPECT_FALSE(page->LocalMode());
    EXPECT_TRUE(guitest::WaitUntil([&] { return guitest::Title(page) == "Trawlix Help"; }));

    // Without a site window there is no pane to show it in.
    Trigger(res::ID_FILE_CLOSE);
    Frame()->UpdateCommandUi();
    EXPECT_FALSE(Frame()->Action(res::ID_HELP_FINDER)->isEnabled());
}

TEST_P(PagePaneInWindow, F1OpensHelpTopicsWhereverTheFocusIs) {
    ASSERT_TRUE(Start());
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    CChildFrame* child = ActiveChild();
    PagePane* page = child->Page();
    const QUrl sponsor = QUrl::fromLocalFile(ProgramDataFolder() + "sponsor.html");
    const QUrl help = QUrl::fromLocalFile(ProgramDataFolder() + "help.html");
    ASSERT_TRUE(WaitForLoad(page, sponsor));
    const std::vector<std::pair<const char*, QWidget*>> places = {
        {"tree", child->Container()->Tree()},
        {"progress", child->Container()->Progress()},
        {"address box", Frame()->AddressEdit()},
        {"page", child->PageWidget()},
    };
    for (const auto& [name, place] : places) {
        SCOPED_TRACE(name);
        page->NavigateTo(sponsor.toLocalFile().toStdString(), false);
        ASSERT_TRUE(WaitForLoad(page, sponsor));
        place->setFocus();
        // The browser takes the focus in a widget of its own inside the pane.
        ASSERT_TRUE(guitest::WaitUntil([&] {
            QWidget* focus = QApplication::focusWidget();
            return focus == place || (focus != nullptr && place->isAncestorOf(focus));
        }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        EXPECT_TRUE(WaitForLoad(page, help)) << page->LoadedUrl().toString().toStdString();
        EXPECT_FALSE(page->LocalMode());
    }
}

TEST_P(PagePaneInWindow, ADoubleClickShowsTheStoredPageInEveryPaneOfTheDocument) {
    const std::string index = DownloadFolder() + "h/index.html";
    const std::string stored = DownloadFolder() + "h/operator%3D.html";
    testsupport::WriteFile(index, Page("index", ""));
    testsupport::WriteFile(stored, Page("stored", R"(<a href="http://h/index.html">back</a>)"));
    const std::string site = dir / "site.tlx";
    guitest::WriteSiteFile(
        site, "http://h/index.html",
        {{"http://h/index.html", 1, index, 10}, {"http://h/operator%3D.html", 1, stored, 10}});
    ASSERT_TRUE(Start({QString::fromStdString(site)}));
    CChildFrame* first = ActiveChild();
    PagePane* firstPage = first->Page();
    ASSERT_TRUE(WaitForLoad(firstPage, QUrl::fromLocalFile(ProgramDataFolder() + "sponsor.html")));
    Trigger(res::ID_WINDOW_NEW);
    CChildFrame* second = ActiveChild();
    PagePane* secondPage = second->Page();
    ASSERT_NE(secondPage, firstPage);

    sElemList* element = ActiveDocument()->Doc().m_ElemList.Find("http://h/operator%3D.html");
    ASSERT_NE(element, nullptr);
    // The newest window's tree holds the element's item.
    MyTree* tree = second->Container()->Tree();
    auto* item = static_cast<QTreeWidgetItem*>(element->m_hTreeItem);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->treeWidget(), tree);
    tree->setCurrentItem(item);
    tree->OnDblclk();
    for (PagePane* page : {firstPage, secondPage}) {
        EXPECT_TRUE(WaitForLoad(page, page->AddressOfTarget(stored, true)))
            << page->LoadedUrl().toString().toStdString();
        EXPECT_TRUE(page->LocalMode());
    }
    EXPECT_TRUE(guitest::WaitUntil([&] { return guitest::Title(secondPage) == "stored"; }));
    // The second window of the run started empty: its first load was the stored page.
    EXPECT_EQ(secondPage->LoadCount(), 1);

    // A link to the live site leads to its stored copy.
    guitest::ClickTheLink(secondPage);
    EXPECT_TRUE(WaitForLoad(secondPage, secondPage->AddressOfTarget(index, true)))
        << secondPage->LoadedUrl().toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, PagePaneInWindow, ::testing::ValuesIn(guitest::PageViewKinds()),
                         guitest::KindName);

}  // namespace
