// SPDX-License-Identifier: MIT
// trawlix-render: renders pages for a download, driven over its standard input and output (one
// stream socket) by the front end that started it. See the README's developer section.
#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "RenderHost.h"
#include "RenderRules.h"

namespace {

void Usage() {
    std::fputs(
        "usage: trawlix-render [--pages=N] [--only-host=HOST]... [--without-sandbox]\n"
        "Renders the pages a front end names on standard input; see the README.\n",
        stderr);
}

}  // namespace

int main(int argc, char** argv) {
    RenderRules rules;
    int pages = 4;
    bool withoutSandbox = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        if (arg.starts_with("--pages=")) {
            pages = std::atoi(argv[i] + std::strlen("--pages="));
            if (pages < 1 || pages > 64) {
                Usage();
                return 2;
            }
        } else if (arg.starts_with("--only-host=")) {
            rules.onlyHosts.append(QString::fromUtf8(argv[i] + std::strlen("--only-host=")));
        } else if (arg == "--without-sandbox") {
            withoutSandbox = true;
        } else {
            Usage();
            return 2;
        }
    }
    if (::geteuid() == 0 && !withoutSandbox) {
        std::fputs(
            "trawlix-render: the browser engine's sandbox cannot run as root; "
            "rendering is refused (--without-sandbox renders anyway, unsafely)\n",
            stderr);
        return 2;
    }

    // The protocol is on descriptor 0, both ways; anything a library prints to standard
    // output goes to the error output instead of into the protocol.
    ::dup2(2, 1);

    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The flags are the renderer's own, never inherited: an outside --no-sandbox would turn
    // the sandbox off unasked.
    QByteArray flags =
        "--disable-gpu --disable-gpu-compositing --disable-background-networking "
        "--dns-prefetch-disable --no-pings";
    if (!rules.onlyHosts.isEmpty()) {
        // Whatever the engine itself asks of another host goes to a closed port here.
        flags += " --proxy-server=http://127.0.0.1:9 --proxy-bypass-list=";
        flags += rules.onlyHosts.join(QLatin1Char(';')).toUtf8();
    }
    if (withoutSandbox) flags += " --no-sandbox";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    RenderHost host(0, rules, pages);
    return app.exec();
}
