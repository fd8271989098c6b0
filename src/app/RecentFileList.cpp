// SPDX-License-Identifier: MIT
#include "app/RecentFileList.h"

#include <QSettings>

namespace {
// Keeps the list in memory and exchanges it with QSettings only in ReadList and WriteList. Add and
// Remove change just the copy in memory, so a caller must call WriteList for a change to last.
const QString kSection = QStringLiteral("Recent File List");
}

void RecentFileList::ReadList() {
    QSettings settings;
    m_files.clear();
    for (int i = 0; i < m_nSize; ++i) {
        const QString path =
            settings.value(QStringLiteral("%1/File%2").arg(kSection).arg(i + 1)).toString();
        if (!path.isEmpty()) m_files.push_back(path);
    }
}

void RecentFileList::WriteList() const {
    QSettings settings;
    // Clears the whole group first; a list that went from four entries to two would otherwise
    // leave File3 and File4 behind.
    settings.remove(kSection);
    for (int i = 0; i < m_files.size(); ++i)
        settings.setValue(QStringLiteral("%1/File%2").arg(kSection).arg(i + 1), m_files[i]);
    settings.sync();
}

void RecentFileList::Add(const QString& path) {
    m_files.removeAll(path);
    m_files.push_front(path);
    while (m_files.size() > m_nSize) m_files.pop_back();
}

void RecentFileList::Remove(int index) {
    if (index >= 0 && index < m_files.size()) m_files.removeAt(index);
}
