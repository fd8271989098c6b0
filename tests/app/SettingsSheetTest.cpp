// SPDX-License-Identifier: MIT
// The settings sheet driven as a user would: what it shows, what it refuses, and the bytes
// it leaves in the settings file.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AppFixture.h"
#include "app/CConfigurationSheet.h"
#include "app/CDataExchange.h"
#include "app/CDnldPage.h"
#include "app/CMainFrame.h"
#include "app/CMyComp.h"
#include "app/CPropertyPage.h"
#include "app/GuiTestSupport.h"
#include "app/Resource.h"
#include "site/Settings.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

enum Page { kDownloading, kInternet, kYourComp, kSchedulling, kSponsor, kRules };

class SettingsSheet : public ::testing::Test {
  protected:
    void SetUp() override { SetSettingsFilePath(ini); }
    void TearDown() override {
        sheet.reset();
        SetSettingsFilePath("");
    }

    // Opens the sheet over the settings file as it is now.
    void Open(const std::string& startAddress = {}) {
        sheet = std::make_unique<CConfigurationSheet>(nullptr, startAddress);
        sheet->show();
        guitest::ProcessEvents();
    }
    void ShowPage(int page) {
        sheet->TabControl()->setCurrentIndex(page);
        guitest::ProcessEvents();
    }
    CPropertyPage* PageAt(int page) const {
        return static_cast<CPropertyPage*>(sheet->TabControl()->widget(page));
    }
    template <typename Control>
    Control* Item(int page, int id) const {
        auto* control = qobject_cast<Control*>(PageAt(page)->GetDlgItem(id));
        EXPECT_NE(control, nullptr) << page << " " << id;
        return control;
    }
    QLineEdit* Edit(int page, int id) const { return Item<QLineEdit>(page, id); }
    void Type(int page, int id, const QString& text) {
        ShowPage(page);
        Edit(page, id)->setText(text);
    }
    // OK, with every message box answered and its texts kept; true when the sheet closed.
    bool PressOk(QStringList* texts = nullptr) {
        guitest::ModalAnswerer answerer;
        sheet->OkButton()->click();
        guitest::ProcessEvents();
        if (texts != nullptr) *texts = answerer.Texts();
        return !sheet->isVisible();
    }

    testsupport::TempDir dir;
    const std::string ini = dir / "dnld.ini";
    std::unique_ptr<CConfigurationSheet> sheet;
};

QString Shown(const QAbstractButton* button) {
    return button->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
}

TEST_F(SettingsSheet, WithNoSettingsFileShowsTheDefaultsOnSixPages) {
    Open();
    QTabWidget* tabs = sheet->TabControl();
    ASSERT_EQ(tabs->count(), 6);
    const char* labels[] = {"Downloading", "Internet", "Your comp.",
                            "Schedulling", "Sponsor",  "Rules"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(tabs->tabText(i), labels[i]);
    EXPECT_EQ(tabs->currentIndex(), kDownloading);
    EXPECT_TRUE(sheet->windowTitle().isEmpty());
    EXPECT_NE(dynamic_cast<CDnldPage*>(PageAt(kDownloading)), nullptr);
    EXPECT_NE(dynamic_cast<CMyComp*>(PageAt(kYourComp)), nullptr);

    // Every button of the pages: its text, whether it is checked and enabled.
    const struct {
        int page, id;
        const char* text;
        bool checked, enabled;
    } buttons[] = {
        {kDownloading, res::IDC_TYPES_TEXT, "Only text files", true, true},
        {kDownloading, res::IDC_TYPES_GRAPHICS, "Only text & graphic files", false, true},
        {kDownloading, res::IDC_TYPES_ALL, "All files", false, true},
        {kDownloading, res::IDC_AREA_BELOW, "This url and below", true, true},
        {kDownloading, res::IDC_AREA_SERVER, "This server", false, true},
        {kDownloading, res::IDC_AREA_ALL, "All ref's...", false, true},
        {kDownloading, res::IDC_FOLLOW_STYLE_SHEETS, "Follow references in style sheets", false,
         true},
        {kInternet, res::IDC_USE_PROXY, "Uses proxy", false, false},
        {kInternet, res::IDC_CHARSET_DEFAULT, "default", true, true},
        {kInternet, res::IDC_CHARSET_1251, "Windows -1251", false, true},
        {kInternet, res::IDC_CHARSET_KOI8, "KOI-8R", false, true},
        {kInternet, res::IDC_COOKIE_BROWSE, "Browse...", false, true},
        {kYourComp, res::IDC_BROWSE, "Browse...", false, true},
        {kSchedulling, res::IDC_SHUT_DOWN, "Shut Down after download", false, true},
        {kSchedulling, res::IDC_END_BY_TIME, "End Download by Time", false, false},
        {kSchedulling, res::IDC_DISCONNECT, "Disconnect after download ", false, true},
        {kSponsor, res::IDC_SPONSOR_NONE, nullptr, false, true},
        {kSponsor, res::IDC_SPONSOR_PAGE,
         "Load a page of advertising banners each time I run the program. (Orvik gets more "
         "money)",
         true, true},
        {kRules, res::IDC_FOLLOW_ROBOTS, "Obey robots.txt and pages marked nofollow", true, true},
    };
    const struct {
        int page, id;
        QString text;
        bool enabled;
    } edits[] = {
        {kRules, res::IDC_MAX_RETRY_WAIT, "120", true},
        {kRules, res::IDC_MAX_PER_SERVER, "0", true},
        {kRules, res::IDC_MAX_KB_PER_SECOND, "0", true},
        {kRules, res::IDC_MAX_SITE_MB, "0", true},
        {kRules, res::IDC_MAX_MINUTES, "0", true},
        {kDownloading, res::IDC_NESTING, "2", true},
        {kInternet, res::IDC_TIME_OUT, "1000", true},
        {kInternet, res::IDC_DELAY, "1000", true},
        {kInternet, res::IDC_RETRIES, "2", true},
        {kInternet, res::IDC_COOKIE_FILE, "", true},
        {kYourComp, res::IDC_FOLDER, QDir::homePath() + "/Downloads/Trawlix/", true},
        {kYourComp, res::IDC_NEEDED_KB, "10000", false},
        {kYourComp, res::IDC_WORKERS, "10", true},
        {kSchedulling, res::IDC_HOUR, "7", false},
        {kSchedulling, res::IDC_MINUTE, "30", false},
    };
    for (int page = 0; page < 6; ++page) {
        ShowPage(page);
        for (const auto& b : buttons) {
            if (b.page != page) continue;
            auto* button = Item<QAbstractButton>(page, b.id);
            ASSERT_NE(button, nullptr);
            if (b.text != nullptr) {
                EXPECT_EQ(Shown(button), b.text) << b.id;
            }
            EXPECT_EQ(button->isChecked(), b.checked) << b.id;
            EXPECT_EQ(button->isEnabled(), b.enabled) << b.id;
        }
        for (const auto& e : edits) {
            if (e.page != page) continue;
            EXPECT_EQ(Edit(page, e.id)->text(), e.text) << e.id;
            EXPECT_EQ(Edit(page, e.id)->isEnabled(), e.enabled) << e.id;
        }
    }

    // Labels and group captions, as the pages show them.
    QStringList texts;
    for (int page = 0; page < 6; ++page) {
        for (auto* label : PageAt(page)->findChildren<QLabel*>()) texts << label->text();
        for (auto* group : PageAt(page)->findChildren<QGroupBox*>()) texts << group->title();
    }
    for (const char* text :
         {"Types of files", "Download area", "Depth of nesting of references", "Code Page",
          "Connection time out", "Time out before retrying connection",
          "Number of attempts to connect", "Cookie file (Netscape format)",
          "Header lines added to every request (Name: value)", "Folder for downloaded files",
          "Space required to remain on disk", "Mb", "Number of download threads", "Static",
          "Time to end", "hour", "min", "Type of \"sponsorship\"",
          "You decide how much advertising you want to see..."})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;

    // OK creates the file with every key in the table's order, the added keys last.
    ASSERT_TRUE(PressOk());
    EXPECT_EQ(ReadFile(ini), "[Setup]\nDownloadFolder=" + QDir::homePath().toStdString() +
                                 "/Downloads/Trawlix/\nNeededKB=10000\nFileTypesArea=0\n"
                                 "InternetArea=0\nNumberOfTreads=10\nReferDepth=2\n"
                                 "ShutAtterDownLoad=0\nDiscAtterDownLoad=0\nm_EndPerTime=0\n"
                                 "m_Hour=7\nm_Min=30\nTimeOut=1000\nDelay=1000\nRetryNumder=2\n"
                                 "CodePage=0\nVidSponsor=1\nFollowStyleSheets=0\n"
                                 "PageRequisites=1\nFollowRobots=1\nMaxRetryWaitSeconds=120\n"
                                 "MaxPerServer=0\nMaxKBPerSecond=0\nMaxSiteMB=0\nMaxMinutes=0\n"
                                 "RenderScripts=0\nRules=\nCookieFile=\nExtraHeaders=\n");
}

// The label shows a line per test; true when one of them is line.
bool Shows(const QLabel* label, const char* line) {
    return label->text().split(u'\n').contains(QString::fromUtf8(line));
}
std::string Text(const QLabel* label) {
    return label->text().toStdString();
}

TEST_F(SettingsSheet, RulesPageEditsTheListInOrderAndTriesAnAddress) {
    WriteFile(ini, "[Setup]\nRules=-*.mp4 \"+*/a b/*\"\nFollowRobots=1\n");
    Open();
    ShowPage(kRules);
    auto* list = Item<QListWidget>(kRules, res::IDC_RULE_LIST);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), "+*/a b/*");
    auto* verdict = Item<QLabel>(kRules, res::IDC_RULE_VERDICT);
    Edit(kRules, res::IDC_RULE_TRY)->setText("http://h/a b/clip.mp4");
    EXPECT_TRUE(Shows(verdict, "rules: rule 2 \"+*/a b/*\" takes it")) << Text(verdict);

    // Add a rule, move it to the top: the order decides.
    Item<QPushButton>(kRules, res::IDC_RULE_ADD)->click();
    list->item(2)->setText("+*.mp4");
    EXPECT_TRUE(Shows(verdict, "rules: rule 3 \"+*.mp4\" takes it")) << Text(verdict);
    list->setCurrentRow(2);
    Item<QPushButton>(kRules, res::IDC_RULE_UP)->click();
    Item<QPushButton>(kRules, res::IDC_RULE_UP)->click();
    EXPECT_EQ(list->item(0)->text(), "+*.mp4");
    list->setCurrentRow(2);
    Item<QPushButton>(kRules, res::IDC_RULE_REMOVE)->click();
    EXPECT_TRUE(Shows(verdict, "rules: rule 2 \"-*.mp4\" leaves it")) << Text(verdict);
    Edit(kRules, res::IDC_RULE_TRY)->setText("http://h/page.html");
    EXPECT_TRUE(Shows(verdict, "rules: none matches")) << Text(verdict);
    Item<QCheckBox>(kRules, res::IDC_FOLLOW_ROBOTS)->click();
    Type(kRules, res::IDC_MAX_PER_SERVER, "2");

    // A line that is no rule keeps the sheet open.
    Item<QPushButton>(kRules, res::IDC_RULE_ADD)->click();
    list->item(2)->setText("*.png");
    QStringList texts;
    EXPECT_FALSE(PressOk(&texts));
    EXPECT_TRUE(texts.join(" ").contains("is no rule")) << texts.join(" ").toStdString();
    list->item(2)->setText("-type:video/*");
    ASSERT_TRUE(PressOk());
    const SetupValues written = ReadAllSetup();
    EXPECT_EQ(written.Rules, "+*.mp4 -*.mp4 -type:video/*");
    EXPECT_EQ(written.FollowRobots, 0);
    EXPECT_EQ(written.MaxPerServer, 2);
}

TEST_F(SettingsSheet, TryLineDecidesFromTheSheetAsItStandsUnwritten) {
    const std::string file = "[Setup]\nInternetArea=2\nFileTypesArea=2\nReferDepth=5\n";
    WriteFile(ini, file);
    // The password in the address box goes no further than a start lets it.
    Open("http://me:secret@h/docs/");
    const std::string trap = "trap guards: passed";
    const std::string none = "rules: none matches";
    const struct {
        int area;
        int types;
        const char* depth;
        const char* rule;  // "" none
        bool robots;
        const char* address;
        std::vector<std::string> lines;
    } rows[] = {
        {res::IDC_AREA_BELOW,
         res::IDC_TYPES_ALL,
         "2",
         "",
         true,
         "http://h/other/a.html",
         {"area (this address and below, base //h/docs/): outside",
          "kinds of files (all files): wanted", "depth: not counted here", trap, none,
          "verdict: left"}},
        {res::IDC_AREA_SERVER,
         res::IDC_TYPES_TEXT,
         "2",
         "",
         true,
         "http://h/docs/clip.mp4",
         {"area (this server, base //h/): inside", "kinds of files (text only): not wanted",
          "depth: not counted here", trap, none, "verdict: left"}},
        {res::IDC_AREA_BELOW,
         res::IDC_TYPES_GRAPHICS,
         "2",
         "+http://cdn.example/*",
         true,
         "http://cdn.example/logo.png",
         {"area (this address and below, base //h/docs/): outside",
          "kinds of files (text and graphics): wanted", "depth: not counted here", trap,
          "rules: rule 1 \"+http://cdn.example/*\" takes it",
          "robots.txt: asked of the server when the download starts; trawlix-cli --why asks it "
          "now",
          "verdict: taken, unless robots.txt refuses it"}},
        {res::IDC_AREA_ALL,
         res::IDC_TYPES_TEXT,
         "0",
         "",
         false,
         "http://elsewhere.example/x.html",
         {"area (all references, base //h/): inside", "kinds of files (text only): wanted",
          "depth: 1 step(s) away from the start server, 0 allowed: too far", trap, none,
          "verdict: left"}},
        {res::IDC_AREA_ALL,
         res::IDC_TYPES_TEXT,
         "1",
         "",
         false,
         "http://elsewhere.example/x.html",
         {"area (all references, base //h/): inside", "kinds of files (text only): wanted",
          "depth: 1 step(s) away from the start server, 1 allowed: near enough", trap, none,
          "robots.txt: not asked (\"FollowRobots\" is 0)", "verdict: taken"}},
    };
    for (const auto& row : rows) {
        ShowPage(kDownloading);
        Item<QRadioButton>(kDownloading, row.area)->click();
        Item<QRadioButton>(kDownloading, row.types)->click();
        Type(kDownloading, res::IDC_NESTING, row.depth);
        ShowPage(kRules);
        auto* list = Item<QListWidget>(kRules, res::IDC_RULE_LIST);
        list->clear();
        if (*row.rule != '\0') {
            Item<QPushButton>(kRules, res::IDC_RULE_ADD)->click();
            list->item(0)->setText(row.rule);
        }
        auto* robots = Item<QCheckBox>(kRules, res::IDC_FOLLOW_ROBOTS);
        if (robots->isChecked() != row.robots) robots->click();
        Edit(kRules, res::IDC_RULE_TRY)->setText(row.address);
        std::string expected;
        for (const std::string& line : row.lines) expected += (expected.empty() ? "" : "\n") + line;
        EXPECT_EQ(Text(Item<QLabel>(kRules, res::IDC_RULE_VERDICT)), expected) << row.address;
    }
    // A page left and shown again tries the address anew with what changed meanwhile.
    ShowPage(kDownloading);
    Type(kDownloading, res::IDC_NESTING, "0");
    ShowPage(kRules);
    EXPECT_TRUE(Shows(Item<QLabel>(kRules, res::IDC_RULE_VERDICT),
                      "depth: 1 step(s) away from the start server, 0 allowed: too far"));
    EXPECT_EQ(ReadFile(ini), file);
}

TEST_F(SettingsSheet, OkWritesWhatThePagesHold) {
    WriteFile(ini, "[Setup]\nCodePage=5\nNumberOfTreads=3\n");
    Open();
    ShowPage(kInternet);
    for (int id : {res::IDC_CHARSET_DEFAULT, res::IDC_CHARSET_1251, res::IDC_CHARSET_KOI8})
        EXPECT_FALSE(Item<QRadioButton>(kInternet, id)->isChecked()) << id;
    Type(kYourComp, res::IDC_WORKERS, "25");
    Type(kYourComp, res::IDC_FOLDER, "/srv/sites");
    ShowPage(kDownloading);
    Item<QRadioButton>(kDownloading, res::IDC_AREA_ALL)->click();
    Item<QCheckBox>(kDownloading, res::IDC_FOLLOW_STYLE_SHEETS)->click();
    EXPECT_TRUE(Item<QCheckBox>(kDownloading, res::IDC_PAGE_REQUISITES)->isChecked());
    Item<QCheckBox>(kDownloading, res::IDC_PAGE_REQUISITES)->click();
    EXPECT_TRUE(Item<QRadioButton>(kDownloading, res::IDC_RENDER_OFF)->isChecked());
    Item<QRadioButton>(kDownloading, res::IDC_RENDER_STORE)->click();
    Type(kDownloading, res::IDC_NESTING, " 4 ");
    ShowPage(kSchedulling);
    Item<QCheckBox>(kSchedulling, res::IDC_DISCONNECT)->click();
    ShowPage(kSponsor);
    Item<QRadioButton>(kSponsor, res::IDC_SPONSOR_NONE)->click();
    ASSERT_TRUE(PressOk());

    SetupValues expected;
    expected.CodePage = -1;  // none chosen
    expected.NumberOfTreads = 16;
    expected.DownloadFolder = "/srv/sites";
    expected.InternetArea = 2;
    expected.FollowStyleSheets = 1;
    expected.PageRequisites = 0;
    expected.RenderScripts = 2;
    expected.ReferDepth = 4;
    expected.DiscAtterDownLoad = 1;
    expected.VidSponsor = 0;
    EXPECT_EQ(ReadAllSetup(), expected);
    // Keys already in the file keep their place.
    EXPECT_TRUE(ReadFile(ini).starts_with("[Setup]\nCodePage=-1\nNumberOfTreads=16\n"));
}

// A folder of exactly the most bytes the settings keep, in two-byte characters.
std::string LongestFolder() {
    std::string folder = "/tmp/";
    while (folder.size() < kMaxSettingText) folder += "\xC3\xA9";
    return folder;
}

TEST_F(SettingsSheet, RefusedValuesKeepTheSheetOpenOnTheEdit) {
    const std::string before = "; mine\n[Setup]\nTimeOut=77\n";
    // One byte more than the settings keep: taken, it would be cut to another folder.
    const std::string tooLong = LongestFolder() + "a";
    const std::string tooLongMessage = QString::fromUtf8(CDataExchange::kMaxBytesMessage)
                                           .arg(kMaxSettingText)
                                           .arg(tooLong.size())
                                           .toStdString();
    const struct {
        int page, id;
        const char* text;
        const char* message;
    } cases[] = {
        {kInternet, res::IDC_TIME_OUT, "abc", CDataExchange::kPositiveIntegerMessage},
        {kInternet, res::IDC_DELAY, "-1", CDataExchange::kPositiveIntegerMessage},
        {kInternet, res::IDC_RETRIES, "", CDataExchange::kPositiveIntegerMessage},
        {kDownloading, res::IDC_NESTING, "12abc", CDataExchange::kPositiveIntegerMessage},
        {kYourComp, res::IDC_WORKERS, "4294967296", CDataExchange::kPositiveIntegerMessage},
        {kYourComp, res::IDC_NEEDED_KB, "1.5", CDataExchange::kIntegerMessage},
        {kYourComp, res::IDC_NEEDED_KB, "2147483648", CDataExchange::kIntegerMessage},
        {kYourComp, res::IDC_FOLDER, tooLong.c_str(), tooLongMessage.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        WriteFile(ini, before);
        Open();
        Type(c.page, c.id, QString::fromUtf8(c.text));
        // Leaving for another page, then OK: each is refused with the message.
        for (bool ok : {false, true}) {
            QStringList texts;
            if (ok) {
                EXPECT_FALSE(PressOk(&texts));
            } else {
                guitest::ModalAnswerer answerer;
                ShowPage(c.page == kSponsor ? kDownloading : kSponsor);
                texts = answerer.Texts();
            }
            EXPECT_TRUE(texts.contains(QString::fromUtf8(c.message)))
                << texts.join('|').toStdString();
            EXPECT_TRUE(sheet->isVisible());
            EXPECT_EQ(sheet->TabControl()->currentIndex(), c.page);
            // A disabled edit cannot take the focus.
            if (Edit(c.page, c.id)->isEnabled()) {
                EXPECT_EQ(sheet->focusWidget(), Edit(c.page, c.id));
            }
        }
        EXPECT_EQ(ReadFile(ini), before);
        sheet->CancelButton()->click();
    }

    // Corrected, the value is taken; signed numbers may be negative.
    Open();
    Type(kInternet, res::IDC_TIME_OUT, "4294967295");
    Type(kYourComp, res::IDC_NEEDED_KB, "-5");
    Type(kYourComp, res::IDC_FOLDER, QString::fromStdString(LongestFolder()));
    ASSERT_TRUE(PressOk());
    EXPECT_EQ(GetSetupInt(setting::TimeOut.key, 0), -1);  // written as "%d", read back the same
    EXPECT_EQ(GetSetupInt(setting::NeededKB.key, 0), -5);
    EXPECT_EQ(GetSetupString(setting::DownloadFolder.key, ""), LongestFolder());
}

TEST_F(SettingsSheet, CancelLeavesTheFileByteForByte) {
    const std::string before =
        "\xEF\xBB\xBF; settings\r\n[Setup]\r\nTimeOut = 5\r\n[Other]\r\nx=1\r\n[Setup]\r\n"
        "CodePage=2";
    WriteFile(ini, before);
    Open();
    Type(kInternet, res::IDC_TIME_OUT, "9");
    Type(kYourComp, res::IDC_WORKERS, "3");
    ShowPage(kSchedulling);
    Item<QCheckBox>(kSchedulling, res::IDC_SHUT_DOWN)->click();
    sheet->CancelButton()->click();
    guitest::ProcessEvents();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(ReadFile(ini), before);

    // Escape is Cancel too, and without a file none is made.
    std::filesystem::remove(ini);
    Open();
    Type(kYourComp, res::IDC_WORKERS, "3");
    QTest::keyClick(Edit(kYourComp, res::IDC_WORKERS), Qt::Key_Escape);
    guitest::ProcessEvents();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(std::filesystem::exists(ini));
}

TEST_F(SettingsSheet, ValuesOutsideTheControlsAreCarriedOrMendedOnlyWhereShown) {
    const std::string odd =
        "[Setup]\nFileTypesArea=7\nShutAtterDownLoad=5\nDiscAtterDownLoad=2\nm_EndPerTime=9\n"
        "m_Hour=99\nVidSponsor=3\nNumberOfTreads=-1\nReferDepth=-2\n";
    // Never shown, a page writes back what was read; the first page is always shown.
    WriteFile(ini, odd);
    Open();
    SetupValues expected = ReadAllSetup();
    ASSERT_TRUE(PressOk());
    expected.FileTypesArea = -1;
    expected.NumberOfTreads = 16;  // -1 is read as a large unsigned number of workers
    EXPECT_EQ(ReadAllSetup(), expected);

    // Shown, the exchange rules apply: a check state outside 0 to 2 becomes 0, 2 shows as
    // indeterminate, a radio value outside its group checks nothing and writes -1.
    WriteFile(ini, odd);
    Open();
    ShowPage(kSchedulling);
    EXPECT_EQ(Item<QCheckBox>(kSchedulling, res::IDC_DISCONNECT)->checkState(),
              Qt::PartiallyChecked);
    EXPECT_EQ(Item<QCheckBox>(kSchedulling, res::IDC_SHUT_DOWN)->checkState(), Qt::Unchecked);
    EXPECT_EQ(Item<QCheckBox>(kSchedulling, res::IDC_END_BY_TIME)->checkState(), Qt::Unchecked);
    EXPECT_EQ(Edit(kSchedulling, res::IDC_HOUR)->text(), "99");
    ShowPage(kSponsor);
    EXPECT_FALSE(Item<QRadioButton>(kSponsor, res::IDC_SPONSOR_NONE)->isChecked());
    EXPECT_FALSE(Item<QRadioButton>(kSponsor, res::IDC_SPONSOR_PAGE)->isChecked());
    ASSERT_TRUE(PressOk());
    expected.ShutAtterDownLoad = 0;
    expected.m_EndPerTime = 0;
    expected.VidSponsor = -1;
    EXPECT_EQ(ReadAllSetup(), expected);
    EXPECT_EQ(GetSetupInt(setting::DiscAtterDownLoad.key, 0), 2);
    EXPECT_EQ(GetSetupInt(setting::ReferDepth.key, 0), -2);
}

TEST_F(SettingsSheet, BrowseFillsTheFolderEdit) {
    testsupport::TempDir chosen;
    Open();
    ShowPage(kYourComp);
    auto* browse = Item<QPushButton>(kYourComp, res::IDC_BROWSE);
    {
        guitest::ModalAnswerer pick([&](QWidget* dialog) {
            auto* chooser = qobject_cast<QFileDialog*>(dialog);
            if (chooser != nullptr) chooser->setDirectory(QString::fromStdString(chosen.path()));
            // With no name typed, a folder chooser returns the folder it shows.
            static_cast<QDialog*>(dialog)->accept();
        });
        browse->click();
    }
    const QString folder = QString::fromStdString(chosen.path());
    EXPECT_EQ(Edit(kYourComp, res::IDC_FOLDER)->text(), folder);
    {
        guitest::ModalAnswerer cancel(
            [](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
        browse->click();
    }
    EXPECT_EQ(Edit(kYourComp, res::IDC_FOLDER)->text(), folder);
    ASSERT_TRUE(PressOk());
    EXPECT_EQ(GetSetupString(setting::DownloadFolder.key, ""), chosen.path());
}

TEST_F(SettingsSheet, InternetPageKeepsTheCookieFileAndHeaderLinesADownloadReads) {
    testsupport::TempDir chosen;
    const std::string cookies = chosen / "cookies.txt";
    WriteFile(cookies, "# Netscape HTTP Cookie File\n");
    const std::string before =
        "[Setup]\nCookieFile=/old/cookies.txt\nExtraHeaders=X-A: 1\\nX-B: two ; words\n";
    WriteFile(ini, before);
    Open();
    ShowPage(kInternet);
    auto* headers = Item<QPlainTextEdit>(kInternet, res::IDC_EXTRA_HEADERS);
    EXPECT_EQ(Edit(kInternet, res::IDC_COOKIE_FILE)->text(), "/old/cookies.txt");
    EXPECT_EQ(headers->toPlainText(), "X-A: 1\nX-B: two ; words");

    // A header line that would replace one the request sets itself, or is no header line,
    // keeps the sheet open with the message a download gives, the line selected.
    const struct {
        const char* line;
        const char* message;
    } refused[] = {
        {"Host: elsewhere",
         "the header line \"Host: elsewhere\" is refused: the request sets Host itself"},
        {"if-modified-since: now",
         "the header line \"if-modified-since: now\" is refused: the request sets "
         "If-Modified-Since itself"},
        {"Accept-Charset: utf-8",
         "the header line \"Accept-Charset: utf-8\" is refused: the request sets "
         "Accept-Charset itself"},
        {"no colon", "the header line \"no colon\" is not of the form \"Name: value\""},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.line);
        headers->setPlainText(QStringLiteral("X-A: 1\n%1\nX-C: 3").arg(c.line));
        QStringList texts;
        EXPECT_FALSE(PressOk(&texts));
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.message))) << texts.join('|').toStdString();
        EXPECT_EQ(sheet->TabControl()->currentIndex(), kInternet);
        EXPECT_EQ(sheet->focusWidget(), headers);
        EXPECT_EQ(headers->textCursor().selectedText(), c.line);
        EXPECT_EQ(ReadFile(ini), before);
    }

    // Blank lines and blanks around a line go; the cookie file comes from the chooser.
    headers->setPlainText(" X-A: 1 \n\nX-B: two ; words\nCookie: sid=1\n");
    {
        guitest::ModalAnswerer pick([&](QWidget* dialog) {
            // Typed into the chooser's name box: selectFile leaves a focused box as it is.
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(QString::fromStdString(cookies));
            static_cast<QDialog*>(dialog)->accept();
            // A chooser that did not take the name fails the test instead of waiting.
            if (dialog->isVisible()) static_cast<QDialog*>(dialog)->reject();
        });
        Item<QPushButton>(kInternet, res::IDC_COOKIE_BROWSE)->click();
        ASSERT_EQ(pick.Count(), 1);
    }
    EXPECT_EQ(Edit(kInternet, res::IDC_COOKIE_FILE)->text(), QString::fromStdString(cookies));
    ASSERT_TRUE(PressOk());
    EXPECT_TRUE(ReadFile(ini).starts_with("[Setup]\nCookieFile=" + cookies +
                                          "\nExtraHeaders=X-A: 1\\nX-B: two ; words\\n"
                                          "Cookie: sid=1\n"))
        << ReadFile(ini);

    // Emptied, both are written empty: no cookie file, no header lines.
    Open();
    ShowPage(kInternet);
    Edit(kInternet, res::IDC_COOKIE_FILE)->clear();
    Item<QPlainTextEdit>(kInternet, res::IDC_EXTRA_HEADERS)->clear();
    ASSERT_TRUE(PressOk());
    EXPECT_EQ(GetSetupString(setting::CookieFile.key, "none"), "");
    EXPECT_EQ(GetSetupText(setting::ExtraHeaders.key, "none"), "");
}

class ConfigurationCommand : public guitest::AppFixture {};

TEST_F(ConfigurationCommand, OpensTheSheetWhileASiteWindowIsActive) {
    ASSERT_TRUE(Start());
    const std::string before = ReadFile(dir / "dnld.ini");
    {
        guitest::ModalAnswerer cancel(
            [](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
        Trigger(res::ID_CONFIGURATION);
        ASSERT_EQ(cancel.Count(), 1);
    }
    EXPECT_EQ(ReadFile(dir / "dnld.ini"), before);
    {
        guitest::ModalAnswerer ok;
        Trigger(res::ID_CONFIGURATION);
        ASSERT_EQ(ok.Count(), 1);
    }
    EXPECT_EQ(GetSetupString(setting::DownloadFolder.key, ""), DownloadFolder());
    EXPECT_EQ(GetSetupInt(setting::NumberOfTreads.key, 0), 2);
    EXPECT_EQ(GetSetupInt(setting::VidSponsor.key, 0), 1);  // every key written

    Trigger(res::ID_FILE_CLOSE);
    Frame()->UpdateCommandUi();
    EXPECT_FALSE(Frame()->Action(res::ID_CONFIGURATION)->isEnabled());
}

}  // namespace
