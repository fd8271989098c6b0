// SPDX-License-Identifier: MIT
// The widget tests run inside one QApplication on Qt's offscreen platform, with a home and
// configuration folder of their own so that no user setting is read or written.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "site/Settings.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    qputenv("TRAWLIX_INI", (home.path() + "/dnld.ini").toLocal8Bit());
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
