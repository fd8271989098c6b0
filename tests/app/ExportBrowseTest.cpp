// SPDX-License-Identifier: MIT
// A site with style sheets, copied by the real trawlix-cli with --css from a server on
// 127.0.0.1 and exported by the desktop program's export job, opens from file:// in a real
// browser engine: every image, style sheet and script loads from the export, and no request
// leaves the file system.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSet>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <memory>
#include <utility>

#include "app/BrowsableExportJob.h"
#include "app/GuiTestSupport.h"
#include "site/CVandorDoc.h"
#include "support/FakeFrame.h"
#include "support/RawExchange.h"
#include "support/StyleSite.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/TestHttpServer.h"

#ifdef TRAWLIX_HAVE_WEBENGINE
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#endif

namespace {

using testsupport::TempDir;
using testsupport::TestHttpServer;

// The exit status of trawlix-cli run with args, or -1 when it did not end in two minutes.
int ExitStatusOfCli(const QStringList& args, const TempDir& run) {
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(run.path()));
    environment.insert(QStringLiteral("TMPDIR"), QString::fromStdString(run.path()));
    environment.remove(QStringLiteral("TRAWLIX_INI"));
    cli.setProcessEnvironment(environment);
    cli.start(QStringLiteral(TRAWLIX_CLI_PATH), args);
    if (!cli.waitForFinished(120000)) return -1;
    return cli.exitCode();
}

// Copies the style site and exports it with the desktop program's job; "" or what failed.
std::string CopyAndExport(TestHttpServer& server, const TempDir& run, const std::string& out) {
    testsupport::WriteFile(run / "setup.ini", "[Setup]\nDelay=0\nNumberOfTreads=4\n");
    const QString q = QString::fromStdString(run.path());
    const int status = ExitStatusOfCli(
        {"--quiet", "--css", "--types", "2", "--area", "1", "--settings", q + "setup.ini",
         "--folder", q + "dl", "--save", q + "site.tlx", QString::fromStdString(server.url("/"))},
        run);
    if (status != 0) return "the copy ended with " + std::to_string(status);

    testsupport::FakeFrame frame;
    CVandorDoc doc(frame, nullptr, nullptr, nullptr);
    if (std::string message = doc.OpenFrom(run / "site.tlx"); !message.empty()) return message;
    doc.m_DownloadFolder = run / "dl/";
    auto* job = new BrowsableExportJob(
        nullptr, SnapshotForExport(doc.m_ElemList, doc.m_StartAddress, doc.m_DownloadFolder),
        QString::fromStdString(out), false);
    std::optional<ExportSummary> summary;
    QObject::connect(job, &BrowsableExportJob::finished,
                     [&summary](const ExportSummary& s) { summary = s; });
    job->Start();
    if (!guitest::WaitUntil([&] { return summary.has_value(); }, std::chrono::seconds(60)))
        return "the export did not end";
    if (!summary->error.empty()) return summary->error;
    if (summary->files != 12) return "exported " + std::to_string(summary->files) + " files";
    return "";
}

#ifdef TRAWLIX_HAVE_WEBENGINE

// Every request of the page, in order; anything that is not a file is blocked.
class RequestLog : public QWebEngineUrlRequestInterceptor {
  public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        urls.push_back(info.requestUrl());
        if (!info.requestUrl().isLocalFile()) info.block(true);
    }
    std::vector<QUrl> urls;
};

TEST(ExportBrowse, TheExportedStartPageLoadsEverythingFromTheExport) {
    TestHttpServer server;
    testsupport::ServeStyleSite(server);
    TempDir run;
    const std::string out = run / "export";
    ASSERT_EQ(CopyAndExport(server, run, out), "");
    const std::size_t requests = server.Requests().size();

    QWebEngineProfile profile;  // off the record; outlives the page, which the view owns
    QWebEngineView view;
    auto* page = new QWebEnginePage(&profile, &view);
    auto* log = new RequestLog(page);
    page->setUrlRequestInterceptor(log);
    view.setPage(page);
    view.resize(400, 300);
    view.show();
    bool loaded = false;
    QObject::connect(page, &QWebEnginePage::loadFinished, [&](bool ok) {
        loaded = ok && page->url().fileName() == QStringLiteral("index_1.html");
    });
    page->load(QUrl::fromLocalFile(QString::fromStdString(out + "/index.html")));
    ASSERT_TRUE(guitest::WaitUntil([&] { return loaded; }, std::chrono::seconds(60)))
        << page->url().toString().toStdString();

    // What the page shows of its sheets, its script and its images. One question at a time,
    // and answers that come after the test are dropped into a state the test no longer reads.
    struct Probe {
        QJsonObject state;
        bool asking = false;
    };
    const auto probe = std::make_shared<Probe>();
    const QString question = QStringLiteral(
        "JSON.stringify({script: document.documentElement.getAttribute('data-script'),"
        " h1: getComputedStyle(document.getElementById('h')).color,"
        " y: getComputedStyle(document.getElementById('y')).color,"
        " images: Array.from(document.images).every(i => i.complete && i.naturalWidth > 0),"
        " imageCount: document.images.length})");
    ASSERT_TRUE(guitest::WaitUntil(
        [&] {
            if (!probe->asking) {
                probe->asking = true;
                page->runJavaScript(question, [probe](const QVariant& result) {
                    probe->state = QJsonDocument::fromJson(result.toString().toUtf8()).object();
                    probe->asking = false;
                });
            }
            return probe->state.value("y").toString() == "rgb(4, 5, 6)" &&
                   probe->state.value("images").toBool();
        },
        std::chrono::seconds(30)))
        << QJsonDocument(probe->state).toJson().toStdString();
    const QJsonObject state = probe->state;
    EXPECT_EQ(state.value("script").toString(), "ran");
    EXPECT_EQ(state.value("h1").toString(), "rgb(1, 2, 3)");
    EXPECT_EQ(state.value("imageCount").toInt(), 1);

    const QString host = QString::fromStdString(server.host());
    const QDir root(QString::fromStdString(out));
    QSet<QString> wanted;
    for (const char* file : {"index.html", "index_1.html", "css/main.css", "css/theme.css",
                             "css/base.css", "js/app.js", "img/logo.gif", "img/inline.png",
                             "img/bg.png", "img/h1.png", "img/base.png"}) {
        const QString name = QString::fromUtf8(file);
        wanted.insert(name == "index.html" ? root.filePath(name)
                                           : root.filePath(host + "/" + name));
    }
    // Background images load once the page is laid out.
    ASSERT_TRUE(guitest::WaitUntil(
        [&] {
            QSet<QString> seen;
            for (const QUrl& url : log->urls)
                if (url.isLocalFile()) seen.insert(url.toLocalFile());
            return seen.contains(wanted);
        },
        std::chrono::seconds(30)));
    for (const QUrl& url : log->urls)
        EXPECT_TRUE(url.isLocalFile() && url.toLocalFile().startsWith(root.path() + "/"))
            << url.toString().toStdString();
    EXPECT_EQ(server.Requests().size(), requests);
}

#endif

TEST(ExportBrowse, TheDesktopJobReportsAFolderItMayNotUse) {
    TestHttpServer server;
    testsupport::ServeStyleSite(server);
    TempDir run;
    testsupport::WriteFile(run / "busy/mine.txt", "x");
    EXPECT_NE(CopyAndExport(server, run, run / "busy").find("not empty"), std::string::npos);
    EXPECT_EQ(testsupport::ListFiles(run / "busy"), std::vector<std::string>{"mine.txt"});
}

TEST(ExportBrowse, TheFolderChooserMakesANewFolderToExportInto) {
    TempDir run;
    const QString start = QString::fromStdString(run.path());
    const QString made = QDir(start).filePath(QStringLiteral("New Folder"));
    bool offered = false;
    bool answered = false;  // a chooser that stays open is cancelled the next time
    guitest::ModalAnswerer answerer([&](QWidget* dialog) {
        auto* chooser = qobject_cast<QFileDialog*>(dialog);
        if (chooser == nullptr || std::exchange(answered, true)) {
            static_cast<QDialog*>(dialog)->reject();
            return;
        }
        auto* newFolder = chooser->findChild<QToolButton*>(QStringLiteral("newFolderButton"));
        offered = newFolder != nullptr && newFolder->isVisible() && newFolder->isEnabled();
        if (offered) newFolder->click();
        // Into the folder just made, and chosen.
        chooser->setDirectory(made);
        // With no name typed, a folder chooser returns the folder it shows.
        if (auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->clear();
        static_cast<QDialog*>(chooser)->accept();
    });
    const QString chosen = ChooseExportFolder(nullptr, start);
    EXPECT_TRUE(offered);
    EXPECT_TRUE(QFileInfo(made).isDir());
    EXPECT_EQ(QDir::cleanPath(chosen), made);
}

// What a browser gets for target from the server at url ("http://127.0.0.1:PORT/"): the whole
// answer, or "" when none came.
std::string Fetch(const QUrl& url, const std::string& target) {
    return testsupport::Exchange("127.0.0.1", url.port(),
                                 "GET " + target +
                                     " HTTP/1.1\r\nHost: " + url.authority().toStdString() +
                                     "\r\nConnection: close\r\n\r\n");
}

TEST(ExportBrowse, WhenDoneTheExportOpensInTheDesktopsBrowserFromTheCopyServer) {
    TempDir run;
    testsupport::WriteFile(run / "dl/h/docs/a.html", "<html><body>page a</body></html>");
    ExportSource source;
    source.entries = {{"http://h/docs/a.html", run / "dl/h/docs/a.html"}};
    source.startAddress = "http://h/docs/a.html";
    source.folder = run / "dl/";
    const QString out = QString::fromStdString(run / "export");
    // The desktop's browser is this text browser: what is handed to it lands in its source.
    QTextBrowser desktop;
    for (const char* scheme : {"http", "file"})
        QDesktopServices::setUrlHandler(scheme, &desktop, "setSource");

    auto* window = new QWidget;  // stands for the main window
    auto* job = new BrowsableExportJob(window, source, out);
    job->Start();
    QMessageBox* box = nullptr;
    ASSERT_TRUE(guitest::WaitUntil([&] { return (box = window->findChild<QMessageBox*>()); }));
    QPushButton* open = nullptr;
    for (QAbstractButton* button : box->buttons())
        if (button->text() == "Open in Browser") open = qobject_cast<QPushButton*>(button);
    ASSERT_NE(open, nullptr);
    open->click();
    const QUrl opened = desktop.source();
    for (const char* scheme : {"http", "file"}) QDesktopServices::unsetUrlHandler(scheme);
    ASSERT_EQ(opened.scheme(), "http") << opened.toString().toStdString();
    EXPECT_EQ(opened.host(), "127.0.0.1");
    // The export's top page leads to the start page, which the server answers as a page.
    EXPECT_NE(Fetch(opened, "/").find("docs/a.html"), std::string::npos);
    const std::string page = Fetch(opened, "/h/docs/a.html");
    EXPECT_NE(page.find("Content-Type: text/html"), std::string::npos) << page;
    EXPECT_NE(page.find("page a"), std::string::npos) << page;
    delete window;  // and with its window, the server goes
    EXPECT_EQ(Fetch(opened, "/"), "");
}

}  // namespace
