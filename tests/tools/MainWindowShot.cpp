// SPDX-License-Identifier: MIT
// Renders the main window during a copy into a PNG file, for the README:
//   trawlix-screenshot OUT.png
// The program copies a generated documentation-like site from a local server that answers
// slowly, so the picture shows the tree, the workers' rows and the statistics at work.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <string>

#include "ads/CAdvertBar.h"
#include "ads/CopyScheme.h"
#include "app/CMainFrame.h"
#include "app/CVandorApp.h"
#include "app/Resource.h"
#include "site/Settings.h"
#include "support/TestHttpServer.h"
#include "views/CChildFrame.h"
#include "views/CPaneContainerView.h"
#include "views/MyTree.h"

namespace {

std::string Topic(int n) {
    return "topic" + std::to_string(n) + ".html";
}

testsupport::Response Page(const std::string& target) {
    testsupport::Response response;
    std::string body = "<html><head><title>" + target + "</title></head><body>";
    if (target == "/docs/" || target == "/docs/index.html") {
        for (int i = 0; i < 40; ++i)
            body += "<a href=\"guide/" + Topic(i) + "\">guide " + std::to_string(i) + "</a>";
        for (int i = 0; i < 40; ++i)
            body +=
                "<a href=\"reference/" + Topic(i) + "\">reference " + std::to_string(i) + "</a>";
        body += "<img src=\"images/logo.gif\">";
    } else {
        for (int i = 0; i < 4; ++i)
            body += "<a href=\"../images/figure" + std::to_string(i) + ".gif\">";
        body += std::string(400000, 'x');
    }
    response.body = body + "</body></html>";
    return response;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: trawlix-screenshot OUT.png\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toLocal8Bit());
    RegisterCopyScheme();
    QApplication application(argc, argv);

    testsupport::TestHttpServer server({.delay = std::chrono::milliseconds(400)});
    server.ServeOthers([](const testsupport::Request& request) { return Page(request.target); });

    const std::string folder = home.path().toStdString() + "/Downloads/Trawlix/";
    SetSettingsFilePath(home.path().toStdString() + "/dnld.ini");
    WriteSetupString(setting::DownloadFolder.key, folder);
    WriteSetupInt(setting::NumberOfTreads.key, 6);
    WriteSetupInt(setting::FileTypesArea.key, 1);
    WriteSetupInt(setting::VidSponsor.key, 0);

    int result = 1;
    {
        CVandorApp app;
        if (!app.InitInstance({})) return 1;
        CMainFrame* frame = app.MainFrame();
        // The advert bar starts on its first paint, which comes with the event loop: the
        // program's own module, from beside its executable, is still in time.
        frame->AdvertBar()->SetModuleFolder(QStringLiteral(TRAWLIX_PROGRAM_MODULES));
        frame->showNormal();
        frame->setGeometry(0, 0, 1120, 720);
        frame->AddressEdit()->setText(QString::fromStdString(server.url("/docs/")));
        frame->Action(res::ID_SITE_DOWNLOAD)->trigger();
        QTimer::singleShot(2200, frame, [&] {
            frame->OnTimer();
            frame->ActiveChild()->Container()->Tree()->expandAll();
            result = frame->grab().save(output) ? 0 : 1;
            frame->Action(res::ID_SITE_DOWNLOAD)->trigger();
            QApplication::quit();
        });
        QApplication::exec();
        app.ExitInstance();
    }
    if (result != 0) std::fprintf(stderr, "trawlix-screenshot: cannot write %s\n", argv[1]);
    return result;
}
