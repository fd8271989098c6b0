// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "app/CPropertyPage.h"

class QLineEdit;

// "Your comp.": the download folder (with a folder chooser), the space to keep free (shown
// disabled) and the number of download workers.
class CMyComp : public CPropertyPage {
  public:
    CMyComp();

    std::string m_strFolder;      // "DownloadFolder"
    int m_nNeededKB = 0;          // "NeededKB"
    unsigned int m_nWorkers = 0;  // "NumberOfTreads"

    // "Browse...": a chosen folder replaces the edit's text, ending in '/'.
    void OnBrowse();

  protected:
    void DoDataExchange(CDataExchange& dx) override;

  private:
    QLineEdit* m_folder;
    QLineEdit* m_neededKB;
    QLineEdit* m_workers;
};
