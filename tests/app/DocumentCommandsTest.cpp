// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSettings>
#include <QSplitter>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/AppFixture.h"
#include "app/CMainFrame.h"
#include "app/CMultiDocTemplate.h"
#include "app/GuiTestSupport.h"
#include "app/Resource.h"
#include "engine/Globals.h"
#include "site/CVandorDoc.h"
#include "views/CChildFrame.h"
#include "views/CPaneContainerView.h"
#include "views/MyProgress.h"
#include "views/MyTree.h"
#include "views/SiteDocument.h"

namespace {

using guitest::AppFixture;

// Answers a file dialog with path.
guitest::ModalAnswerer::Answer ChooseFile(const std::string& path) {
    // path is captured by value because the answer runs later, from the ModalAnswerer's timer,
    // when ChooseFile has long returned.
    return [path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->nameFilters(), QStringList{"Trawlix files (*.tlx)"});
        // Typed into the name field, as a user does: selectFile() would race with the
        // dialog's reading of the folder on a thread of its own.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromStdString(path));
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();  // as the dialog's Save or Open does
    };
}

// Starts the program before each test, which gives it one empty document, Trawlix1, in a maximised
// window. The document counts below include that one.
class DocumentCommands : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start());
    }
    // Reads the file through a document separate from the program's, so a check sees what is on
    // disk and not what the open document holds in memory.
    std::string SavedStartAddress(const std::string& path) {
        testsupport::FakeFrame frame;
        CVandorDoc doc(frame, nullptr, nullptr, nullptr);
        EXPECT_EQ(doc.OpenFrom(path), "");
        return doc.m_StartAddress;
    }
};

TEST_F(DocumentCommands, SaveAsNamesTheDocumentAndSaveRewritesIt) {
    ActiveDocument()->Doc().m_StartAddress = "http://127.0.0.1:9/first/";
    {
        guitest::ModalAnswerer answer(ChooseFile(dir / "copy"));
        Trigger(res::ID_FILE_SAVE);  // no file yet: asks for one
        EXPECT_EQ(answer.Count(), 1);
    }
    const std::string path = dir / "copy.tlx";  // the type's extension was added
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(SavedStartAddress(path), "http://127.0.0.1:9/first/");
    EXPECT_EQ(ActiveDocument()->Title(), "copy.tlx");
    EXPECT_EQ(Frame()->windowTitle(), "Trawlix - [copy.tlx]");
    EXPECT_EQ(QSettings().value("Recent File List/File1").toString().toStdString(), path);

    ActiveDocument()->Doc().m_StartAddress = "http://127.0.0.1:9/second/";
    // The document now has a file, so this save must not ask. An answerer is still set up to count
    // dialogs: one that opened by mistake would be closed and make the count 1 instead of holding
    // up the test.
    guitest::ModalAnswerer none;
    Trigger(res::ID_FILE_SAVE);
    EXPECT_EQ(none.Count(), 0);
    EXPECT_EQ(SavedStartAddress(path), "http://127.0.0.1:9/second/");
}

TEST_F(DocumentCommands, UnwritableSaveShowsTheMessage) {
    // The message is modal, so the save does not return until something closes it; an answerer
    // without a function accepts it.
    guitest::ModalAnswerer answer;
    // The folder no/such/dir does not exist, so the file cannot be created. A failed save returns
    // false and leaves the document under its old title.
    EXPECT_FALSE(app->DoSave(ActiveDocument(), QString::fromStdString(dir / "no/such/dir/x.tlx")));
    EXPECT_EQ(answer.Count(), 1);
    EXPECT_EQ(ActiveDocument()->Title(), "Trawlix1");
}

TEST_F(DocumentCommands, OpenReadsTheFileAndASecondOpenActivatesIt) {
    const std::string path = dir / "site.tlx";
    guitest::WriteSiteFile(path, "http://127.0.0.1:9/",
                           {{"http://127.0.0.1:9/", 1, dir / "i", 10}});
    {
        guitest::ModalAnswerer answer(ChooseFile(path));
        Trigger(res::ID_FILE_OPEN);
    }
    // The empty document from the start plus the one just opened.
    ASSERT_EQ(DocumentCount(), 2);
    SiteDocument* opened = ActiveDocument();
    EXPECT_EQ(opened->Title(), "site.tlx");
    EXPECT_EQ(Frame()->AddressEdit()->text(), "http://127.0.0.1:9/");

    // Another document becomes active first, so that the second open has something to change. The
    // count goes from 2 to 3 here and must stay 3, because opening the same path again returns the
    // existing document.
    Trigger(res::ID_FILE_NEW);
    EXPECT_NE(ActiveDocument(), opened);
    EXPECT_EQ(app->OpenDocumentFile(QString::fromStdString(path)), opened);
    guitest::ProcessEvents();
    EXPECT_EQ(DocumentCount(), 3);
    EXPECT_EQ(ActiveDocument(), opened);
}

TEST_F(DocumentCommands, RecentFilesKeepTheFourLatestAndForgetAMissingOne) {
    // One document is saved under five names in turn, and each save puts its file at the front of
    // the list. After s1 to s5 the list holds s5, s4, s3, s2, and s1 has dropped out.
    for (int i = 1; i <= 5; ++i)
        ASSERT_TRUE(app->DoSave(ActiveDocument(),
                                QString::fromStdString(dir / ("s" + std::to_string(i) + ".tlx"))));
    const QStringList expected = {
        QString::fromStdString(dir / "s5.tlx"), QString::fromStdString(dir / "s4.tlx"),
        QString::fromStdString(dir / "s3.tlx"), QString::fromStdString(dir / "s2.tlx")};
    EXPECT_EQ(app->RecentFiles().Files(), expected);
    QSettings settings;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(settings.value(QString("Recent File List/File%1").arg(i + 1)).toString(),
                  expected[i]);
    EXPECT_FALSE(settings.contains("Recent File List/File5"));
    // The File menu lists them, numbered.
    QStringList entries;
    // The entries are recognised by their command ids, four in a row from ID_FILE_MRU_FILE1, so
    // other items of the menu do not count.
    for (QAction* action : Frame()->Menus().front()->actions()) {
        const int id = action->property("commandId").toInt();
        if (id >= res::ID_FILE_MRU_FILE1 && id < res::ID_FILE_MRU_FILE1 + 4)
            entries << action->text();
    }
    EXPECT_EQ(entries.size(), 4);
    EXPECT_EQ(entries.front(), "&1 " + expected[0]);

    // A later run reads the list back.
    app.reset();
    // The list can only come from QSettings now, since the program that held it in memory is gone.
    ASSERT_TRUE(Start());
    EXPECT_EQ(app->RecentFiles().Files(), expected);

    std::filesystem::remove(dir / "s4.tlx");
    guitest::ModalAnswerer answer;
    // Index 1 is s4, the file just removed. The message comes once and the entry leaves the list,
    // so s5, s3 and s2 remain, which are expected[0], [2] and [3].
    app->OnOpenRecentFile(1);
    EXPECT_EQ(answer.Count(), 1);
    EXPECT_EQ(app->RecentFiles().Files(), (QStringList{expected[0], expected[2], expected[3]}));
    app->OnOpenRecentFile(0);
    EXPECT_EQ(ActiveDocument()->Title(), "s5.tlx");
}

TEST_F(DocumentCommands, CloseStopsARunningDownloadAndEndsTheDocument) {
    Frame()->SetAddressText(StalledAddress());
    Trigger(res::ID_SITE_DOWNLOAD);
    ASSERT_EQ(DownloadRunning, 1);
    guitest::ModalAnswerer answer(DontSave);
    Trigger(res::ID_FILE_CLOSE);
    EXPECT_EQ(DocumentCount(), 0);
    EXPECT_EQ(DownloadRunning, 0);
    EXPECT_FALSE(Frame()->StatsTimerRunning());
    EXPECT_FALSE(Frame()->Action(res::ID_SITE_DOWNLOAD)->isEnabled());
    EXPECT_FALSE(Frame()->Action(res::ID_FILE_SAVE)->isEnabled());
}

TEST_F(DocumentCommands, ClosingTheWindowOfARunningDocumentStopsItFirst) {
    Frame()->SetAddressText(StalledAddress());
    Trigger(res::ID_SITE_DOWNLOAD);
    ASSERT_EQ(DownloadRunning, 1);
    // The start element is listed: the site has changed.
    ASSERT_TRUE(guitest::WaitUntil([&] { return !stalled->RequestsFor("/stalled.html").empty(); }));
    guitest::ModalAnswerer answer(DontSave);
    // No wait on the user-interface thread: the worker in its request is abandoned.
    ActiveChild()->close();
    ASSERT_TRUE(guitest::WaitUntil([&] { return DocumentCount() == 0; }));
    EXPECT_EQ(DownloadRunning, 0);
    EXPECT_EQ(answer.Count(), 1);
    EXPECT_EQ(Frame()->windowTitle(), "Trawlix");
}

TEST_F(DocumentCommands, CtrlF4ClosesTheActiveWindowTiledOrMaximized) {
    Trigger(res::ID_FILE_NEW);
    ASSERT_EQ(DocumentCount(), 2);
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    guitest::ModalAnswerer answer;
    Trigger(res::ID_WINDOW_TILE_HORZ);
    ASSERT_FALSE(ActiveChild()->isMaximized());
    SiteDocument* first = ActiveDocument();
    QTest::keyClick(Frame(), Qt::Key_F4, Qt::ControlModifier);
    ASSERT_TRUE(guitest::WaitUntil([&] { return DocumentCount() == 1; }));
    EXPECT_NE(ActiveDocument(), first);
    ActiveChild()->showMaximized();
    QTest::keyClick(Frame(), Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(guitest::WaitUntil([&] { return DocumentCount() == 0; }));
    EXPECT_EQ(answer.Count(), 0);  // closing never asks whether to save
}

TEST_F(DocumentCommands, NewWindowShowsTheSameDocumentWithItsOwnTree) {
    const std::string path = dir / "site.tlx";
    guitest::WriteSiteFile(
        path, "http://127.0.0.1:9/",
        {{"http://127.0.0.1:9/", 1, dir / "i", 10}, {"http://127.0.0.1:9/a.html", 0, "", 0}});
    SiteDocument* doc = app->OpenDocumentFile(QString::fromStdString(path));
    ASSERT_NE(doc, nullptr);
    CChildFrame* first = ActiveChild();
    // The second window belongs to the same document, so the document count stays at 2 while the
    // document has two frames. Titles carry a number only as long as there is more than one
    // window: site.tlx:1 and site.tlx:2 here, and plain site.tlx again once the second is closed.
    Trigger(res::ID_WINDOW_NEW);
    ASSERT_EQ(doc->Frames().size(), 2u);
    CChildFrame* second = ActiveChild();
    EXPECT_NE(first, second);
    EXPECT_EQ(first->windowTitle(), "site.tlx:1");
    EXPECT_EQ(second->windowTitle(), "site.tlx:2");
    EXPECT_EQ(second->Container()->Tree()->topLevelItemCount(), 1);
    // The elements now stand for the second window's items.
    for (const auto& element : doc->Doc().m_ElemList)
        EXPECT_EQ(second->Container()
                      ->Tree()
                      ->indexFromItem(static_cast<QTreeWidgetItem*>(element->m_hTreeItem))
                      .isValid(),
                  true);

    // A download started now reports to the first window's views.
    Frame()->MdiArea()->setActiveSubWindow(first);
    // Called directly instead of starting a download. The events must then lead to the first
    // window's tree, although the second window was opened later.
    doc->AttachFirstViews();
    EXPECT_EQ(doc->Events().Tree(), first->Container()->Tree());

    second->close();
    ASSERT_TRUE(guitest::WaitUntil([&] { return doc->Frames().size() == 1; }));
    EXPECT_EQ(first->windowTitle(), "site.tlx");
    EXPECT_EQ(DocumentCount(), 2);
}

TEST_F(DocumentCommands, WindowMenuListsTheOpenWindows) {
    // The second document becomes the active one, so its entry is the checked one, marked with *
    // below.
    Trigger(res::ID_FILE_NEW);
    QMenu* window = Frame()->Menus()[3];
    ASSERT_EQ(window->title(), "&Window");
    for (int round = 0; round < 2; ++round) {  // listed afresh each time the menu opens
        // The menu fills its list on this signal; emitting it does that without popping the menu
        // up. If old entries were kept, the second round would find four instead of two.
        emit window->aboutToShow();
        QStringList entries;
        for (QAction* action : window->actions())
            if (action->property("windowEntry").toBool() && !action->isSeparator())
                entries << action->text() + (action->isChecked() ? "*" : "");
        EXPECT_EQ(entries, (QStringList{"&1 Trawlix1", "&2 Trawlix2*"}));
    }
    for (QAction* action : window->actions())
        if (action->text() == "&1 Trawlix1") action->trigger();
    guitest::ProcessEvents();
    EXPECT_EQ(ActiveDocument()->Title(), "Trawlix1");
}

TEST_F(DocumentCommands, DocumentWindowLayout) {
    CChildFrame* child = ActiveChild();
    ASSERT_TRUE(child->isMaximized());
    EXPECT_EQ(child->geometry(), Frame()->MdiArea()->viewport()->rect());
    EXPECT_EQ(child->Container()->width(), 250);
    // The tree takes at least half of the column.
    const int tree = child->Container()->Tree()->height();
    EXPECT_GE(tree, child->Container()->Progress()->height());
    EXPECT_GT(tree, 150);

    // A change of room is shared by the tree and the progress view; the page pane takes the
    // width.
    const int progress = child->Container()->Progress()->height();
    const int page = child->Splitter()->widget(1)->width();
    Frame()->showNormal();
    Frame()->resize(Frame()->width() - 100, Frame()->height() - 100);
    ASSERT_TRUE(
        guitest::WaitUntil([&] { return child->Container()->Progress()->height() < progress; }));
    EXPECT_EQ(child->Container()->width(), 250);
    EXPECT_LT(child->Container()->Tree()->height(), tree);
    EXPECT_GE(child->Container()->Tree()->height(), child->Container()->Progress()->height());
    EXPECT_LT(child->Splitter()->widget(1)->width(), page);
}

// rowsPerColumn has one entry for each column, from left to right, and its entries add up to
// windows: 5 windows in {2, 3} are two on the left and three on the right.
struct TileCase {
    int windows;
    std::vector<int> rowsPerColumn;
};

// GoogleTest finds this overload through the argument's type and uses it to name the case in its
// output, where it would otherwise print raw bytes.
void PrintTo(const TileCase& c, std::ostream* os) {
    *os << c.windows << " windows";
}

// TEST_P needs the parameter interface; the other base keeps its SetUp, so each case runs in a
// freshly started program.
class TileHorizontally : public DocumentCommands, public ::testing::WithParamInterface<TileCase> {};

TEST_P(TileHorizontally, StacksTheWindowsInColumnsOfFullRows) {
    const TileCase& c = GetParam();
    // Counts from 1 because the start has already opened the first window.
    for (int i = 1; i < c.windows; ++i) Trigger(res::ID_FILE_NEW);
    // Noted before tiling, since the window that was active must end up in the top left corner.
    QMdiSubWindow* active = Frame()->MdiArea()->currentSubWindow();
    Trigger(res::ID_WINDOW_TILE_HORZ);

    const QRect area = Frame()->MdiArea()->viewport()->rect();
    const int columns = static_cast<int>(c.rowsPerColumn.size());
    std::vector<QRect> expected;
    // Each column divides the height by its own number of rows. In a viewport of 600 x 300, {2, 3}
    // gives columns 300 wide, with two windows 150 high on the left and three 100 high on the
    // right. The divisions are on integers, so left-over pixels stay uncovered at the right and
    // bottom.
    for (int col = 0; col < columns; ++col) {
        const int rows = c.rowsPerColumn[col];
        for (int r = 0; r < rows; ++r)
            expected.emplace_back(col * (area.width() / columns), r * (area.height() / rows),
                                  area.width() / columns, area.height() / rows);
    }
    std::vector<QRect> actual;
    for (QMdiSubWindow* w : Frame()->MdiArea()->subWindowList()) {
        EXPECT_FALSE(w->isMaximized());
        actual.push_back(w->geometry());
    }
    // Orders by column and then from top to bottom, as expected was built. subWindowList() need
    // not follow the places on screen, so the lists could not be compared unsorted.
    auto byPlace = [](const QRect& a, const QRect& b) {
        return std::pair(a.x(), a.y()) < std::pair(b.x(), b.y());
    };
    std::sort(actual.begin(), actual.end(), byPlace);
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(active->pos(), QPoint(0, 0));
}

// Up to three windows share one column, four make two columns, and with five the odd one goes to
// the last column.
INSTANTIATE_TEST_SUITE_P(Cases, TileHorizontally,
                         ::testing::Values(TileCase{1, {1}}, TileCase{2, {2}}, TileCase{3, {3}},
                                           TileCase{4, {2, 2}}, TileCase{5, {2, 3}}));

TEST_F(DocumentCommands, TileAndCascadeArrangeTheDocumentWindows) {
    Trigger(res::ID_FILE_NEW);
    Trigger(res::ID_WINDOW_TILE_HORZ);
    // The same two windows are followed through all three commands: tiled they must not overlap,
    // cascaded they must overlap at different positions.
    const auto windows = Frame()->MdiArea()->subWindowList();
    ASSERT_EQ(windows.size(), 2);
    EXPECT_FALSE(windows[0]->isMaximized());
    EXPECT_FALSE(windows[0]->geometry().intersects(windows[1]->geometry()));
    Trigger(res::ID_WINDOW_CASCADE);
    EXPECT_TRUE(windows[0]->geometry().intersects(windows[1]->geometry()));
    EXPECT_NE(windows[0]->pos(), windows[1]->pos());
    // Both are minimised because the arrange command is checked on minimised windows, which it
    // must line up side by side along the lower edge.
    windows[0]->showMinimized();
    windows[1]->showMinimized();
    Trigger(res::ID_WINDOW_ARRANGE);
    const int bottom = Frame()->MdiArea()->viewport()->height();
    // QRect::bottom() is top + height - 1, hence the + 1: a window at y 270 with height 30 has
    // bottom() 299 and touches the lower edge of a viewport 300 high.
    for (QMdiSubWindow* w : windows) EXPECT_EQ(w->geometry().bottom() + 1, bottom);
    EXPECT_NE(windows[0]->x(), windows[1]->x());
}

}  // namespace
