// SPDX-License-Identifier: MIT
// The desktop program copies a site on the offscreen platform as a user would (the address
// typed, "Site Download"), while a 10 ms timer on the user-interface thread notes how late each
// of its ticks comes. The copy counts as ended when the list is drained, as the CLI's does.
// Prints one line of JSON with the figures; gui_run.py drives it beside trawlix-cli.
//
//   trawlix_guibench --url URL --folder DIR [--threads N] [--area A] [--types T]
#include <sys/stat.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "ads/CopyScheme.h"
#include "app/CMainFrame.h"
#include "app/CVandorApp.h"
#include "app/OffscreenHome.h"
#include "app/Resource.h"
#include "desktop/ProgramPaths.h"
#include "engine/Globals.h"
#include "site/CVandorDoc.h"
#include "site/Settings.h"
#include "site/TransferCounters.h"
#include "views/CChildFrame.h"
#include "views/CPaneContainerView.h"
#include "views/MyTree.h"
#include "views/SiteDocument.h"

namespace {

struct Options {
    std::string url;
    std::string folder;
    int threads = 10;
    int area = 1;
    int types = 2;
};

bool Parse(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--url")
            options.url = value;
        else if (name == "--folder")
            options.folder = value;
        else if (name == "--threads")
            options.threads = std::stoi(value);
        else if (name == "--area")
            options.area = std::stoi(value);
        else if (name == "--types")
            options.types = std::stoi(value);
        else
            return false;
    }
    return !options.url.empty() && !options.folder.empty();
}

double WallSeconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// When the file was last written, on the same clock as WallSeconds.
double WrittenAt(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return 0;
    return static_cast<double>(status.st_mtim.tv_sec) +
           static_cast<double>(status.st_mtim.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s --url URL --folder DIR [--threads N] [--area A] [--types T]\n",
                     argv[0]);
        return 2;
    }
    QTemporaryDir home;
    UseOffscreenHome(home);
    RegisterCopyScheme();
    QApplication application(argc, argv);
    // help.html and the sponsor page as the program finds them beside itself.
    SetProgramDataFolder(QStringLiteral(TRAWLIX_PROGRAM_DIR));

    std::string folder = options.folder;
    if (folder.back() != '/') folder += '/';
    WriteSetupString(setting::DownloadFolder.key, folder);
    WriteSetupInt(setting::NumberOfTreads.key, options.threads);
    WriteSetupInt(setting::InternetArea.key, options.area);
    WriteSetupInt(setting::FileTypesArea.key, options.types);

    int result = 1;
    {
        CVandorApp app;
        if (!app.InitInstance({})) return 1;
        CMainFrame* frame = app.MainFrame();
        SiteDocument* doc = frame->ActiveDocument();
        MyTree* tree = frame->ActiveChild()->Container()->Tree();
        frame->SetAddressText(options.url);

        QElapsedTimer clock;
        qint64 lastTick = -1;
        qint64 maxGap = 0;
        qint64 ticks = 0;
        double started = 0;
        double firstItem = 0;
        double ended = 0;
        double firstStored = 0;
        std::string longGaps;  // [start, length] in ms of every gap over 50 ms
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            if (lastTick >= 0) maxGap = std::max(maxGap, now - lastTick);
            if (lastTick >= 0 && now - lastTick > 50) {
                if (!longGaps.empty()) longGaps += ", ";
                longGaps +=
                    "[" + std::to_string(lastTick) + ", " + std::to_string(now - lastTick) + "]";
            }
            lastTick = now;
            ++ticks;
            if (firstItem == 0 && tree->topLevelItemCount() > 0) firstItem = WallSeconds();
            if (doc->Doc().IsDrained()) {
                ended = WallSeconds();
                tick.stop();
                doc->OnSiteDownload();
                // Now: the documents close when the program quits.
                std::string firstPath;
                {
                    std::lock_guard lock(ElementLock);
                    for (const auto& element : doc->Doc().m_ElemList) {
                        if (element->m_bLoaded && !element->m_LocalPath.empty()) {
                            firstPath = element->m_LocalPath;
                            break;
                        }
                    }
                }
                firstStored = WrittenAt(firstPath);
                application.quit();
            }
        });
        QTimer::singleShot(500, [&] {
            // The window is up and idle: the copy starts now.
            started = WallSeconds();
            clock.start();
            lastTick = 0;  // the start itself counts towards the first gap
            frame->Action(res::ID_SITE_DOWNLOAD)->trigger();
            tick.start();
        });
        application.exec();

        std::printf(
            "{\"copy_s\": %.3f, \"max_gap_ms\": %lld, \"ticks\": %lld, \"first_item_ms\": %.1f, "
            "\"first_item_after_store_ms\": %.1f, \"stored\": %d, \"bytes\": %lld, "
            "\"long_gaps\": [%s]}\n",
            ended - started, static_cast<long long>(maxGap), static_cast<long long>(ticks),
            (firstItem - started) * 1000, (firstItem - firstStored) * 1000,
            frame->Counters().m_nFetched.load(),
            static_cast<long long>(frame->Counters().m_nBytes.load()), longGaps.c_str());
        std::fflush(stdout);
        frame->close();
        result = app.ExitInstance();
    }
    return result;
}
