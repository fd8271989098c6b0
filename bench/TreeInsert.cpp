// SPDX-License-Identifier: MIT
// The site window's tree on the offscreen platform: 20,000 leaves arrive in one folder in
// batches of 200, as a copy's batched announcements bring them, with the tree shown and the
// newest item kept in view. Each batch is timed from its first item to its repaint; flat
// figures from the first batch to the last mean a child is found without a walk over its
// siblings. Prints one line of JSON.
//
//   trawlix_treebench [--leaves N] [--batch B]
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/OffscreenHome.h"
#include "engine/DownloadEvents.h"
#include "views/MyTree.h"

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string Milliseconds(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ms);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    int leaves = 20000;
    int batch = 200;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--leaves") {
            leaves = std::stoi(argv[i + 1]);
        } else if (name == "--batch") {
            batch = std::stoi(argv[i + 1]);
        } else {
            std::fprintf(stderr, "usage: %s [--leaves N] [--batch B]\n", argv[0]);
            return 2;
        }
    }
    if (leaves < batch || batch <= 0) return 2;
    QTemporaryDir home;
    UseOffscreenHome(home);
    QApplication application(argc, argv);

    MyTree tree(nullptr);
    tree.OnInitialUpdate();
    tree.resize(300, 600);
    tree.show();
    QApplication::processEvents();

    std::vector<double> perBatch;
    QElapsedTimer clock;
    int next = 0;
    while (next + batch <= leaves) {
        clock.start();
        tree.BeginBatch();
        for (int i = 0; i < batch; ++i, ++next) {
            // Mixed case, as servers name files: the lookup folds case.
            const std::string url = "http://127.0.0.1/docs/Page" + std::to_string(next) + ".html";
            tree.OnElementFetched(FetchedElement{nullptr, url, "", 1});
        }
        tree.EndBatch();
        QApplication::processEvents();
        perBatch.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }

    const std::size_t n = perBatch.size();
    const std::size_t edge = std::min<std::size_t>(5, n);
    const std::vector<double> first(perBatch.begin(), perBatch.begin() + edge);
    const std::vector<double> last(perBatch.end() - edge, perBatch.end());
    double total = 0;
    for (double ms : perBatch) total += ms;
    const QTreeWidgetItem* folder = tree.topLevelItem(0)->child(0)->child(0);
    std::printf(
        "{\"leaves\": %d, \"batch\": %d, \"in_folder\": %d, \"first_batch_ms\": %s, "
        "\"last_batch_ms\": %s, \"median_first_5_ms\": %s, \"median_last_5_ms\": %s, "
        "\"max_batch_ms\": %s, \"total_ms\": %s}\n",
        next, batch, folder->childCount(), Milliseconds(perBatch.front()).c_str(),
        Milliseconds(perBatch.back()).c_str(), Milliseconds(Median(first)).c_str(),
        Milliseconds(Median(last)).c_str(),
        Milliseconds(*std::max_element(perBatch.begin(), perBatch.end())).c_str(),
        Milliseconds(total).c_str());
    return folder->childCount() == next ? 0 : 1;
}
