// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

// The About box: the program's icon and version and its maker; closes with OK.
class CAboutDlg : public QDialog {
  public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
