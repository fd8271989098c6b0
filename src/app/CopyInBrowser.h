// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QUrl>

class QObject;

// Opens an exported copy in the desktop's own browser. A browser refuses fonts, fetch and XHR
// between files opened from the disk, so the copy is served on 127.0.0.1 (read-only, only
// this machine) for as long as owner lives, one server per folder, and its address opened;
// when it cannot be served, the export's index.html is opened from the disk. Returns what was
// opened.
QUrl OpenCopyInBrowser(const QString& folder, QObject* owner);
