// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QWhatsThis>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ads/PagePane.h"
#include "ads/PageViewFactory.h"
#include "app/AppFixture.h"
#include "app/CMainFrame.h"
#include "app/CMultiDocTemplate.h"
#include "app/GuiTestSupport.h"
#include "app/MenuTables.h"
#include "app/Resource.h"
#include "support/TestFiles.h"
#include "views/CChildFrame.h"
#include "views/CPaneContainerView.h"
#include "views/CStatusBarEx.h"
#include "views/MyTree.h"
#include "views/SiteDocument.h"

namespace {

using guitest::AppFixture;

using StartUp = AppFixture;

// Starts the application in several ways and checks what the user would see: windows, titles,
// counters, menus, shortcuts and message boxes. Each test runs on its own fixture. Start takes the
// command line arguments and must succeed before Frame, ActiveDocument or ActiveChild are of use,
// so most tests assert it first. Commands are sent by resource id through Trigger or as key
// presses, and the outcome is read back from the same window and document objects. Where a dialog
// is expected, a ModalAnswerer is set up before the step that opens it and afterwards holds the
// titles and texts shown.
TEST_F(StartUp, WithoutArgumentsOneNewDocumentInAMaximisedWindow) {
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Frame()->isMaximized());
    ASSERT_EQ(DocumentCount(), 1);
    EXPECT_EQ(ActiveDocument()->Title(), "Trawlix1");
    EXPECT_TRUE(ActiveChild()->isMaximized());
    // A maximised document window shows its title in the main window's, in brackets.
    EXPECT_EQ(Frame()->windowTitle(), "Trawlix - [Trawlix1]");

    // The number in the title goes up with each new document, and the frame title and address
    // field follow the one just made, so the field is empty again.
    Trigger(res::ID_FILE_NEW);
    EXPECT_EQ(DocumentCount(), 2);
    EXPECT_EQ(ActiveDocument()->Title(), "Trawlix2");
    EXPECT_EQ(Frame()->windowTitle(), "Trawlix - [Trawlix2]");
    EXPECT_EQ(Frame()->AddressEdit()->text(), "");
}

TEST_F(StartUp, WithASiteFileThatDocumentIsOpened) {
    const std::string path = dir / "site.tlx";
    guitest::WriteSiteFile(path, "http://127.0.0.1:9/start/",
                           {{"http://127.0.0.1:9/start/", 1, dir / "a", 1000},
                            {"http://127.0.0.1:9/start/b.html", 1, dir / "b", 2500},
                            {"http://127.0.0.1:9/start/c.html", 0, "", 0}});
    ASSERT_TRUE(Start({QString::fromStdString(path)}));
    ASSERT_EQ(DocumentCount(), 1);
    EXPECT_EQ(ActiveDocument()->Title(), "site.tlx");
    EXPECT_EQ(ActiveDocument()->PathName().toStdString(), path);
    EXPECT_EQ(Frame()->AddressEdit()->text(), "http://127.0.0.1:9/start/");
    EXPECT_EQ(Frame()->Counters().m_nFound, 3);
    EXPECT_EQ(Frame()->Counters().m_nFetched, 2);
    // The stored copies' 3,500 bytes were not received: the counter counts the network's.
    EXPECT_EQ(Frame()->Counters().m_nBytes, 0);
    // Every element, stored or not, is in the tree.
    const MyTree* tree = ActiveChild()->Container()->Tree();
    for (const auto& element : ActiveDocument()->Doc().m_ElemList)
        EXPECT_NE(element->m_hTreeItem, nullptr) << element->m_Url;
    EXPECT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(app->RecentFiles().Files(), QStringList{QString::fromStdString(path)});
}

// One start that must fail. The exists flag alone decides whether a file is written; when it is
// false, content is not used.
struct BadFile {
    const char* name;
    std::string content;  // nullopt-like: empty name means no file at all
    bool exists;
    std::string message;  // %1 stands for the path
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const BadFile& c, std::ostream* os) {
    *os << c.name;
}

class StartUpWithBadFile : public AppFixture, public ::testing::WithParamInterface<BadFile> {};

TEST_P(StartUpWithBadFile, ShowsTheMessageAndEnds) {
    const BadFile& c = GetParam();
    const std::string path = dir / "site.tlx";
    // The path is built in both cases, so a missing file differs only in that nothing is written
    // there.
    if (c.exists) testsupport::WriteFile(path, c.content);
    // Must exist before Start, because the message box comes up while Start is still running.
    guitest::ModalAnswerer answer;
    EXPECT_FALSE(Start({QString::fromStdString(path)}));
    // An assertion rather than an expectation, since front() below needs at least one recorded
    // text.
    ASSERT_EQ(answer.Count(), 1);
    std::string expected = c.message;
    // Replaces the two characters of the placeholder, so "%1 was not found." becomes the full path
    // followed by " was not found." A message without %1 would make replace throw, as find returns
    // npos.
    expected.replace(expected.find("%1"), 2, path);
    EXPECT_EQ(answer.Texts().front().toStdString(), expected);
    EXPECT_EQ(DocumentCount(), 0);
    EXPECT_TRUE(app->RecentFiles().Files().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, StartUpWithBadFile,
                         ::testing::Values(BadFile{"Missing", "", false, "%1 was not found."},
                                           BadFile{
                                               "Truncated", std::string("\x05http:", 6), true,
                                               "An attempt was made to access %1 past its end."}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(StartUp, AboutBoxShowsTheVersionAndClosesWithOk) {
    ASSERT_TRUE(Start());
    guitest::ModalAnswerer answer;
    Trigger(res::ID_APP_ABOUT);
    ASSERT_EQ(answer.Count(), 1);
    EXPECT_EQ(answer.Titles().front(), "About Trawlix");
    // This looks for a whole text equal to the string; a longer text that merely includes it would
    // not match.
    EXPECT_TRUE(answer.Texts().contains("Trawlix Version 1.1"));
}

TEST_F(StartUp, DocumentTemplateFields) {
    ASSERT_TRUE(Start());
    const CMultiDocTemplate* t = app->DocTemplate();
    EXPECT_EQ(t->ResourceId(), 129);
    const std::vector<std::pair<CMultiDocTemplate::DocStringIndex, QString>> fields = {
        {CMultiDocTemplate::windowTitle, ""},
        {CMultiDocTemplate::docName, "Trawlix"},
        {CMultiDocTemplate::fileNewName, "Trawlix"},
        {CMultiDocTemplate::filterName, "Trawlix files (*.tlx)"},
        {CMultiDocTemplate::filterExt, ".TLX"},
        {CMultiDocTemplate::regFileTypeId, "Trawlix.Document"},
        {CMultiDocTemplate::regFileTypeName, "Trawlix Document"},
    };
    // The index is printed on failure, because the loop would otherwise not tell which field
    // differs.
    for (const auto& [index, value] : fields) EXPECT_EQ(t->GetDocString(index), value) << index;
}

using MenuLayout = std::vector<std::pair<QString, std::vector<std::pair<QString, int>>>>;

// Reduces menus to titles with text and id pairs, so that a whole menu bar can be compared with
// one ==. Separators are dropped, and an action without a commandId property would show up with id
// 0.
MenuLayout Layout(const QList<QMenu*>& menus) {
    MenuLayout layout;
    for (QMenu* menu : menus) {
        std::vector<std::pair<QString, int>> items;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                items.emplace_back(action->text(), action->property("commandId").toInt());
        layout.emplace_back(menu->title(), items);
    }
    return layout;
}

TEST_F(StartUp, MenusHoldEveryItemInOrder) {
    ASSERT_TRUE(Start());
    const std::vector<std::pair<QString, int>> view = {{"&Toolbar", 59392}, {"&Status Bar", 59393}};
    const std::vector<std::pair<QString, int>> help = {{"&Help Topics", 57667},
                                                       {"&About Vandor...", 57664}};
    const MenuLayout document = {
        {"&File",
         {{"&New\tCtrl+N", 57600},
          {"&Open...\tCtrl+O", 57601},
          {"&Close", 57602},
          {"&Save\tCtrl+S", 57603},
          {"Save &As...", 57604},
          {"&Export Browsable Copy...", 32790},
          {"&Print...\tCtrl+P", 57607},
          {"Print Pre&view", 57609},
          {"P&rint Setup...", 57606},
          {"Sen&d...", 57612},
          {"Recent File", 57616},
          {"E&xit", 57665}}},
        {"&View", view},
        {"DownLoad",
         {{"Site Download", 32777}, {"Configuration ...", 32781}, {"Log &In...", 32791}}},
        {"&Window",
         {{"&New Window", 57648},
          {"&Cascade", 57650},
          {"&Tile", 57651},
          {"&Arrange Icons", 57649}}},
        {"&Help", help},
    };
    EXPECT_EQ(Layout(Frame()->Menus()), document);

    Trigger(res::ID_FILE_CLOSE);
    const MenuLayout none = {
        {"&File",
         {{"&New\tCtrl+N", 57600},
          {"&Open...\tCtrl+O", 57601},
          {"P&rint Setup...", 57606},
          {"Recent File", 57616},
          {"E&xit", 57665}}},
        {"&View", view},
        {"&Help", help},
    };
    EXPECT_EQ(Layout(Frame()->Menus()), none);
    EXPECT_EQ(Frame()->windowTitle(), "Trawlix");
}

TEST_F(StartUp, AcceleratorTableBindsTheStandardKeys) {
    ASSERT_TRUE(Start());
    // Nine keys for eight commands: Ctrl+V and Shift+Ins both belong to 57637. That is why the
    // loop asks whether the action's shortcut list contains the key instead of comparing a single
    // shortcut.
    const std::vector<std::pair<QKeySequence, int>> handled = {
        {QKeySequence("Ctrl+N"), 57600},   {QKeySequence("Ctrl+O"), 57601},
        {QKeySequence("Ctrl+S"), 57603},   {QKeySequence("Ctrl+P"), 57607},
        {QKeySequence("Ctrl+V"), 57637},   {QKeySequence("Shift+Ins"), 57637},
        {QKeySequence("F6"), 57680},       {QKeySequence("Shift+F6"), 57681},
        {QKeySequence("Shift+F1"), 57669},
    };
    for (const auto& [key, id] : handled) {
        ASSERT_NE(Frame()->Action(id), nullptr) << id;
        EXPECT_TRUE(Frame()->Action(id)->shortcuts().contains(key)) << id;
    }
    // The whole table, as data: seventeen bindings.
    EXPECT_EQ(menus::AcceleratorTable().size(), 17u);

    // Qt matches window shortcuts only in the active window, so the key press has to wait until
    // activation is complete.
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    QTest::keyClick(Frame(), Qt::Key_N, Qt::ControlModifier);
    guitest::ProcessEvents();
    EXPECT_EQ(DocumentCount(), 2);
    EXPECT_EQ(ActiveDocument()->Title(), "Trawlix2");
}

TEST_F(StartUp, CommandsWithoutACounterpartAreDisabled) {
    ASSERT_TRUE(Start());
    for (int id : {res::ID_FILE_PRINT_SETUP, res::ID_FILE_PRINT, res::ID_FILE_PRINT_PREVIEW,
                   res::ID_FILE_SEND_MAIL, res::ID_CONTEXT_HELP})
        EXPECT_FALSE(Frame()->Action(id)->isEnabled()) << id;
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    QTest::keyClick(Frame(), Qt::Key_F1, Qt::ShiftModifier);
    guitest::ProcessEvents();
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
    EXPECT_EQ(Frame()->Action(res::ID_SITE_DOWNLOAD)->statusTip(), "Download start/end");
}

TEST_F(StartUp, TheWindowOpensMaximisedAndKeepsItsSizeAndPlaceAcrossRuns) {
    ASSERT_TRUE(Start());
    // Maximised with the document window and its page pane in it, not shrunk by them.
    EXPECT_TRUE(Frame()->isMaximized());
    EXPECT_EQ(Frame()->frameGeometry().size(), Frame()->screen()->availableGeometry().size());

    Frame()->showNormal();
    const QRect placed(40, 50, 700, 500);
    Frame()->setGeometry(placed);
    guitest::ProcessEvents();
    // Kept from a closed window, as at the end of a run.
    ASSERT_TRUE(Frame()->close());
    guitest::ProcessEvents();
    app->ExitInstance();
    app.reset();
    guitest::ProcessEvents();

    ASSERT_TRUE(Start());
    EXPECT_FALSE(Frame()->isMaximized());
    EXPECT_EQ(Frame()->geometry(), placed);

    Frame()->showMaximized();
    guitest::ProcessEvents();
    app->ExitInstance();
    app.reset();
    guitest::ProcessEvents();

    ASSERT_TRUE(Start());
    EXPECT_TRUE(Frame()->isMaximized());
}

TEST_F(StartUp, AsRootTheSimplePageViewWithOneNoteUnlessTheVariableChooses) {
    qunsetenv(kPageViewVariable);
    ASSERT_TRUE(Start());
    const QString note = Frame()->StatusBar()->GetPaneText(0);
#ifdef TRAWLIX_HAVE_WEBENGINE
    const bool root = ::geteuid() == 0;
    EXPECT_EQ(ActiveChild()->Page()->Kind(), root ? PageViewKind::WebView : PageViewKind::HtmlView);
    EXPECT_EQ(note.startsWith("Running as root"), root) << note.toStdString();
#else
    EXPECT_EQ(ActiveChild()->Page()->Kind(), PageViewKind::WebView);
    EXPECT_FALSE(note.startsWith("Running as root")) << note.toStdString();
#endif
    // Said once: a second window does not say it again.
    Frame()->StatusBar()->SetPaneText(0, QString());
    Trigger(res::ID_FILE_NEW);
    EXPECT_FALSE(Frame()->StatusBar()->GetPaneText(0).startsWith("Running as root"));
    app.reset();
    guitest::ProcessEvents();

    qputenv(kPageViewVariable, "browser");
    ASSERT_TRUE(Start());
    qunsetenv(kPageViewVariable);
    EXPECT_FALSE(Frame()->StatusBar()->GetPaneText(0).startsWith("Running as root"));
#ifdef TRAWLIX_HAVE_WEBENGINE
    EXPECT_EQ(ActiveChild()->Page()->Kind(), PageViewKind::HtmlView);
#endif
}

}  // namespace
