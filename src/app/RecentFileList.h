// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// The most recently used document files, most recent first, kept in the program's settings
// under "Recent File List" as File1, File2, ...
class RecentFileList {
  public:
    explicit RecentFileList(int size) : m_nSize(size) {}

    void ReadList();
    void WriteList() const;
    // To the front; an entry already listed moves there. The list keeps its size.
    void Add(const QString& path);
    void Remove(int index);

    const QStringList& Files() const { return m_files; }
    int Size() const { return m_nSize; }

  private:
    int m_nSize;
    QStringList m_files;
};
