// SPDX-License-Identifier: MIT
// The widget tests run inside one QApplication on Qt's offscreen platform, with a home,
// configuration and cache folder of their own so that no user setting is read or written,
// and with a system bus address that leads nowhere, so that nothing reaches the machine's
// services.
// The browser of the page pane renders in software; as root it runs without its sandbox,
// which refuses to start for root.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "ads/CopyScheme.h"
#include "app/OffscreenHome.h"
#include "desktop/ProgramPaths.h"
#include "site/Settings.h"

int main(int argc, char** argv) {
    QTemporaryDir home;
    UseOffscreenHome(home);
    qputenv("DBUS_SYSTEM_BUS_ADDRESS",
            "unix:path=" + (home.path() + "/no-system-bus").toLocal8Bit());
    RegisterCopyScheme();
    QApplication application(argc, argv);
    // help.html and the sponsor page as the program finds them beside itself.
    SetProgramDataFolder(QStringLiteral(TRAWLIX_PROGRAM_DIR));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
