// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <cstdint>
#include <future>
#include <thread>
#include <utility>
#include <vector>

#include "ads/AimDll.h"
#include "ads/CAdvertBar.h"
#include "app/AppFixture.h"
#include "app/CMainFrame.h"
#include "app/GuiTestSupport.h"
#include "app/Resource.h"
#include "bars/CAddressBar.h"
#include "bars/CToolBarEx.h"
#include "engine/Globals.h"
#include "site/Settings.h"
#include "site/StatsTicker.h"
#include "support/TestHttpServer.h"
#include "support/WaitFor.h"
#include "views/CChildFrame.h"
#include "views/CPaneContainerView.h"
#include "views/CStatusBarEx.h"
#include "views/MyProgress.h"
#include "views/MyTree.h"
#include "views/SiteDocument.h"

namespace {

using guitest::AppFixture;

// Checks the main window of the running program: its bars, commands, focus keys, statistics panes
// and title. SetUp starts the program with one document, and the tests then act through commands,
// key presses or direct calls and read the result from the widgets. Ticks stands in for the
// passing of time by calling OnTimer itself; each call counts as one second while the statistics
// timer runs, so minutes of download can be played through at once.
class MainFrame : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start());
    }
    QString Pane(int i) const { return Frame()->StatusBar()->GetPaneText(i); }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Frame()->OnTimer();
    }
    bool Running() const { return ActiveDocument()->Doc().IsRunning(); }
};

std::vector<int> ButtonIds(const CToolBarEx* bar) {
    std::vector<int> ids;
    for (int i = 0; i < bar->ItemCount(); ++i) ids.push_back(bar->CommandIdAt(i));
    return ids;
}

TEST_F(MainFrame, ToolbarsAndTheAddressEdit) {
    EXPECT_EQ(ButtonIds(Frame()->ToolBar()), (std::vector<int>{57600, 57601, 57603}));
    const std::vector<QString> labels = {"New", "&Open", "Save"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Frame()->ToolBar()->ActionOf(Frame()->ToolBar()->CommandIdAt(i))->iconText(),
                  labels[i]);
    EXPECT_EQ(ButtonIds(Frame()->AddressBar()),
              (std::vector<int>{32778, 32775, 32779, 32776, 32780, 32777}));
    QLineEdit* edit = Frame()->AddressEdit();
    EXPECT_EQ(edit->width(), 400);
    EXPECT_EQ(edit->objectName(), "1009");
    EXPECT_EQ(Frame()->AddressBar()->CommandToIndex(res::ID_ADDRESS_PLACE), 1);
    // The blank buttons have no handler.
    for (int id : {32778, 32779, 32776, 32780})
        EXPECT_FALSE(Frame()->AddressBar()->ActionOf(id)->isEnabled());
    // The address toolbar sits in the main toolbar's row, to its right.
    EXPECT_EQ(Frame()->AddressBar()->y(), Frame()->ToolBar()->y());
    EXPECT_GT(Frame()->AddressBar()->x(), Frame()->ToolBar()->x());
}

TEST_F(MainFrame, TheAdvertBarSpansTheTopAboveTheToolbars) {
    const CAdvertBar* advert = Frame()->AdvertBar();
    ASSERT_NE(advert, nullptr);
    EXPECT_EQ(advert->height(), 62);
    EXPECT_EQ(advert->width(), Frame()->width());
    EXPECT_EQ(advert->x(), 0);
    EXPECT_EQ(Frame()->toolBarArea(const_cast<CAdvertBar*>(advert)), Qt::TopToolBarArea);
    // The toolbars' dock bar begins right below it.
    const int below = advert->mapTo(Frame(), QPoint(0, advert->height())).y();
    const CToolBarEx* bars[] = {Frame()->ToolBar(), Frame()->AddressBar()};
    for (const CToolBarEx* bar : bars) {
        const QWidget* dock = bar->parentWidget();
        EXPECT_EQ(dock->mapTo(Frame(), QPoint(0, 0)).y(), below) << bar->objectName().toStdString();
    }
    EXPECT_EQ(Frame()->findChildren<QToolBar*>().front(), advert);
    // No module beside the test program: the bar keeps its place with an inert wrapper.
    EXPECT_TRUE(advert->Started());
    EXPECT_FALSE(advert->Wrapper()->isOkay());
}

TEST_F(MainFrame, ToolbarButtonsAndPicturesHaveTheirBarsSizes) {
    struct Bar {
        const CToolBarEx* bar;
        std::vector<int> buttons;
        QSize image;
    };
    // 32775 is left out of the address bar's list, because the edit stands there instead of a
    // button.
    const std::vector<Bar> bars = {
        {Frame()->ToolBar(), {57600, 57601, 57603}, QSize(16, 15)},
        {Frame()->AddressBar(), {32778, 32779, 32776, 32780, 32777}, QSize(16, 17)},
    };
    for (const Bar& b : bars) {
        EXPECT_EQ(b.bar->iconSize(), b.image) << b.bar->objectName().toStdString();
        for (int id : b.buttons) {
            ASSERT_NE(b.bar->ButtonWidget(id), nullptr) << id;
            EXPECT_EQ(b.bar->ButtonWidget(id)->size(), QSize(42, 40)) << id;
        }
    }
    // The edit keeps the width of its place.
    EXPECT_EQ(Frame()->AddressEdit()->width(), 400);
    // Tips name the command without its keys.
    const std::vector<std::pair<int, QString>> tips = {
        {57600, "New"}, {57601, "Open"}, {57603, "Save"}, {32777, "Site Download"}};
    for (const auto& [id, tip] : tips) EXPECT_EQ(Frame()->Action(id)->toolTip(), tip) << id;
}

TEST_F(MainFrame, SiteDownloadButtonIsCheckedWhileTheDocumentRuns) {
    QAction* download = Frame()->Action(res::ID_SITE_DOWNLOAD);
    EXPECT_FALSE(download->isChecked());
    Frame()->SetAddressText(StalledAddress());
    Trigger(res::ID_SITE_DOWNLOAD);
    EXPECT_TRUE(Running());
    EXPECT_TRUE(download->isChecked());
    EXPECT_TRUE(Frame()->StatsTimerRunning());
    EXPECT_EQ(WorkerCount, 2);
    ASSERT_TRUE(guitest::WaitUntil([&] { return !Pane(0).isEmpty(); }));  // the worker's status

    Trigger(res::ID_SITE_DOWNLOAD);
    EXPECT_FALSE(Running());
    EXPECT_FALSE(download->isChecked());
    EXPECT_FALSE(Frame()->StatsTimerRunning());
    EXPECT_EQ(Pane(0), "");  // the message pane as it was before the start
}

TEST_F(MainFrame, PasteGoesIntoTheAddressEditOnlyWhileItHasTheFocus) {
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    QGuiApplication::clipboard()->setText("http://pasted/");
    QLineEdit* edit = Frame()->AddressEdit();
    MyTree* tree = ActiveChild()->Container()->Tree();

    // With the focus in the tree, both key combinations and the direct call must leave the edit as
    // it was.
    tree->setFocus();
    ASSERT_TRUE(guitest::WaitUntil([&] { return tree->hasFocus(); }));
    QTest::keyClick(tree, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(tree, Qt::Key_Insert, Qt::ShiftModifier);
    Frame()->OnEditPaste();
    EXPECT_EQ(edit->text(), "");

    edit->setFocus();
    ASSERT_TRUE(guitest::WaitUntil([&] { return edit->hasFocus(); }));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "http://pasted/");
    QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
    // Pasting inserts at the cursor and does not replace the text, so the second paste doubles it.
    EXPECT_EQ(edit->text(), "http://pasted/http://pasted/");
    edit->clear();
    Frame()->OnEditPaste();
    EXPECT_EQ(edit->text(), "http://pasted/");
}

TEST_F(MainFrame, F6AndShiftF6MoveTheFocusBetweenThePanes) {
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    CChildFrame* child = ActiveChild();
    QWidget* tree = child->Container()->Tree();
    QWidget* progress = child->Container()->Progress();
    QWidget* page = child->PageWidget();
    tree->setFocus();
    const std::vector<std::pair<Qt::KeyboardModifiers, QWidget*>> steps = {
        {Qt::NoModifier, progress},
        {Qt::NoModifier, page},
        {Qt::NoModifier, tree},
        {Qt::ShiftModifier, page},
        {Qt::ShiftModifier, progress}};
    for (const auto& [modifiers, expected] : steps) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, modifiers);
        // The browser takes the focus in a widget of its own inside the pane.
        EXPECT_TRUE(guitest::WaitUntil([&] {
            QWidget* focus = QApplication::focusWidget();
            return focus == expected || (focus != nullptr && expected->isAncestorOf(focus));
        }));
    }
}

TEST_F(MainFrame, StatisticsTicksFillPanesOneToFive) {
    Frame()->OnTimer();  // no timer running: nothing changes
    EXPECT_EQ(Pane(3), "0000 KB");
    Frame()->SetAddressText(StalledAddress());  // runs until it is stopped
    Trigger(res::ID_SITE_DOWNLOAD);
    ASSERT_TRUE(Frame()->StatsTimerRunning());
    TransferCounters& c = Frame()->Counters();
    c.m_nFound = 100;
    c.m_nBytes = 500000;
    Ticks(10);
    EXPECT_EQ(Pane(1), "0100");
    EXPECT_EQ(Pane(2), "0000");
    EXPECT_EQ(Pane(3), "0488 KB");
    EXPECT_EQ(Pane(4), "50000 B/S");
    EXPECT_EQ(Pane(5), "CONNECTION STATUS");  // nothing stored yet: the pane keeps its text
    c.m_nFetched = 20;
    c.m_nBytes = 4000000;
    Ticks(30);
    EXPECT_EQ(Pane(2), "0020");
    EXPECT_EQ(Pane(3), "3906 KB");
    EXPECT_EQ(Pane(4), "00097KB/S");
    EXPECT_EQ(Pane(5), "00:02:40 ");
    Trigger(res::ID_SITE_DOWNLOAD);
    EXPECT_FALSE(Frame()->StatsTimerRunning());
    Ticks(5);
    EXPECT_EQ(Pane(5), "00:02:40 ");
}

TEST_F(MainFrame, TheSpeedPaneShowsSevenDigitsAndKBSWhole) {
    Frame()->SetAddressText(StalledAddress());
    Trigger(res::ID_SITE_DOWNLOAD);
    ASSERT_TRUE(Frame()->StatsTimerRunning());
    CStatusBarEx* bar = Frame()->StatusBar();
    const CStatusPane& pane = *bar->GetPane(4);
    const QFontMetrics fm(pane.m_font);
    const QColor background(pane.m_crBackEnabled.rgb());
    const struct {
        std::int64_t perSecond;
        const char* shown;
    } speeds[] = {
        {99999, "99999 B/S"},
        {17871 * 1024, "17871KB/S"},
        {1787123 * 1024, "1787123KB/S"},
        {std::int64_t{9999999} * 1024, "9999999KB/S"},
    };
    for (const auto& speed : speeds) {
        SCOPED_TRACE(speed.shown);
        const int seconds = ActiveDocument()->Doc().Stats().Current().seconds + 1;
        Frame()->Counters().m_nBytes = speed.perSecond * seconds;
        Ticks(1);
        ASSERT_EQ(Pane(4), speed.shown);
        const QRect inner = bar->GetItemRect(4).adjusted(1, 1, -1, -1);
        EXPECT_LE(fm.horizontalAdvance(Pane(4)), inner.width());
        // Centred and whole: the pane's first and last columns show only its background.
        const QImage image = guitest::Render(bar);
        for (int y = inner.top(); y <= inner.bottom(); ++y) {
            ASSERT_EQ(QColor(image.pixel(inner.left(), y)), background) << y;
            ASSERT_EQ(QColor(image.pixel(inner.right(), y)), background) << y;
        }
    }
    Trigger(res::ID_SITE_DOWNLOAD);
}

TEST_F(MainFrame, SixtyOneIdleTicksEndEachDocumentOnItsOwn) {
    int endActions = 0;
    Frame()->SetEndOfDownloadActions([&] { ++endActions; });
    // Each site is one page, answered once both downloads run. The ticks are driven here and
    // no event is handled meanwhile, so the minute rule ends them, not the drained list.
    testsupport::TestHttpServer server;
    std::promise<void> both;
    std::shared_future<void> started = both.get_future().share();
    server.ServeOthers([started](const testsupport::Request&) {
        started.wait();
        return testsupport::Response{.body = "<html>page</html>"};
    });
    Frame()->SetAddressText(server.url("/a/"));
    Trigger(res::ID_SITE_DOWNLOAD);
    SiteDocument* first = ActiveDocument();
    Trigger(res::ID_FILE_NEW);
    Frame()->SetAddressText(server.url("/b/"));
    Trigger(res::ID_SITE_DOWNLOAD);
    ASSERT_TRUE(first->Doc().IsRunning());
    ASSERT_TRUE(Running());
    both.set_value();
    const auto stored = [](SiteDocument* doc) {
        if (doc->Services().Counters().m_nFetched != 1) return false;
        for (const auto& cell : doc->Doc().Activity())
            if (cell != 0) return false;
        return true;
    };
    ASSERT_TRUE(testsupport::WaitFor([&] { return stored(first) && stored(ActiveDocument()); }));

    Ticks(30);
    Frame()->Counters().m_nBytes += 1;  // progress of the second only starts its count again
    Ticks(31);
    EXPECT_FALSE(first->Doc().IsRunning());
    EXPECT_TRUE(Running());
    EXPECT_TRUE(Frame()->StatsTimerRunning());
    EXPECT_EQ(endActions, 0);  // they wait for the end of every running document
    for (int i = 0; i < 40 && Running(); ++i) Frame()->OnTimer();
    EXPECT_FALSE(Running());
    EXPECT_FALSE(Frame()->StatsTimerRunning());
    EXPECT_EQ(endActions, 1);
    EXPECT_FALSE(Frame()->Action(res::ID_SITE_DOWNLOAD)->isChecked());
    EXPECT_EQ(Pane(0), "1 stored");

    // The next download counts its own seconds.
    ASSERT_GT(ActiveDocument()->Doc().Stats().Current().seconds, 60);
    Trigger(res::ID_FILE_NEW);
    Frame()->SetAddressText(StalledAddress());
    Trigger(res::ID_SITE_DOWNLOAD);
    Frame()->Counters().m_nBytes = 2000000;
    Ticks(4);
    EXPECT_EQ(ActiveDocument()->Doc().Stats().Current().seconds, 4);
    EXPECT_EQ(Pane(4), "00488KB/S");
}

TEST_F(MainFrame, SessionStatusTextsFromWorkersGoToPaneZero) {
    Frame()->SetAddressText(StalledAddress());
    Trigger(res::ID_SITE_DOWNLOAD);
    // The real worker has sent its request and says nothing more while it waits.
    ASSERT_TRUE(guitest::WaitUntil([&] { return Pane(0).contains("stalled.html"); }));
    SiteDocument* doc = ActiveDocument();
    std::thread worker([doc] {
        doc->Events().SessionStatus("Resolving name 127.0.0.1");
        doc->Events().SessionStatus("Connected to 127.0.0.1");
    });
    worker.join();
    EXPECT_TRUE(guitest::WaitUntil([&] { return Pane(0) == "Connected to 127.0.0.1"; }))
        << Pane(0).toStdString();
}

TEST_F(MainFrame, ViewMenuShowsAndHidesTheBars) {
    Trigger(res::ID_VIEW_STATUS_BAR);
    EXPECT_TRUE(Frame()->StatusBar()->isHidden());
    EXPECT_FALSE(Frame()->AdvertBar()->isHidden());
    Frame()->UpdateCommandUi();
    EXPECT_FALSE(Frame()->Action(res::ID_VIEW_STATUS_BAR)->isChecked());
    Trigger(res::ID_VIEW_STATUS_BAR);
    EXPECT_FALSE(Frame()->StatusBar()->isHidden());
    EXPECT_TRUE(Frame()->Action(res::ID_VIEW_STATUS_BAR)->isChecked());
    Trigger(res::ID_VIEW_TOOLBAR);
    EXPECT_TRUE(Frame()->ToolBar()->isHidden());
    EXPECT_FALSE(Frame()->AddressBar()->isHidden());
    Trigger(res::ID_VIEW_TOOLBAR);
    EXPECT_FALSE(Frame()->ToolBar()->isHidden());
}

TEST_F(MainFrame, TitleNamesTheActiveDocumentMaximisedOrNot) {
    // The brackets stand for a maximised document window. The first round starts from the state
    // after start-up and the second from showMaximized(), so the title must change back and forth
    // more than once.
    for (int round = 0; round < 2; ++round) {
        ActiveChild()->showNormal();
        guitest::ProcessEvents();
        EXPECT_EQ(Frame()->windowTitle(), "Trawlix - Trawlix1");
        ActiveChild()->showMaximized();
        guitest::ProcessEvents();
        EXPECT_EQ(Frame()->windowTitle(), "Trawlix - [Trawlix1]");
    }
}

}  // namespace
