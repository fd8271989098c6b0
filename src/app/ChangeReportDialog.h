// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <functional>
#include <string>

class ElemList;
class QListWidget;

// What an update found, shown when it ends: the counts ("N new, M changed, ...") and the
// changed and gone pages; a double-click on one hands its stored copy to open. Not modal, and
// deleted when closed.
class ChangeReportDialog : public QDialog {
  public:
    // Reads the list under ElementLock: workers may still be finishing their elements.
    ChangeReportDialog(const ElemList& list, std::function<void(const std::string&)> open,
                       QWidget* parent);

    QListWidget* Pages() const { return m_pages; }
    // The counts line of the list, or "" when the run re-checked nothing stored before (a
    // first copy): only an update has changes to tell of.
    static std::string UpdateLine(const ElemList& list);

  private:
    QListWidget* m_pages;
};
