// SPDX-License-Identifier: MIT
#pragma once

#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtGlobal>

// Prepares a desktop program run by a test or a benchmark, before its QApplication exists: Qt's
// offscreen platform unless another is asked for, a home of its own so that no user setting is
// read or written, and the page pane's browser without a GPU (and without its sandbox as root,
// where it refuses to start otherwise).
inline void UseOffscreenHome(const QTemporaryDir& home) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toLocal8Bit());
    qputenv("TRAWLIX_INI", (home.path() + "/dnld.ini").toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS")) {
        QByteArray flags = "--disable-gpu --disable-gpu-compositing";
        if (::geteuid() == 0) flags += " --no-sandbox";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}
