// SPDX-License-Identifier: MIT
#pragma once

#include <QRadioButton>
#include <vector>

#include "app/CPropertyPage.h"

class QCheckBox;
class QLineEdit;

// "Downloading": the kinds of files, the download area, the depth of references and whether
// references in style sheets are followed, whether what pages need to display is fetched, and
// whether pages are rendered with their scripts.
class CDnldPage : public CPropertyPage {
  public:
    CDnldPage();

    int m_nTypes = 0;              // "FileTypesArea"
    int m_nArea = 0;               // "InternetArea"
    unsigned int m_nNesting = 0;   // "ReferDepth"
    int m_bFollowStyleSheets = 0;  // "FollowStyleSheets"
    int m_bPageRequisites = 1;     // "PageRequisites"
    int m_nRenderScripts = 0;      // "RenderScripts"

  protected:
    void DoDataExchange(CDataExchange& dx) override;

  private:
    std::vector<QRadioButton*> m_types;
    std::vector<QRadioButton*> m_area;
    QLineEdit* m_nesting;
    QCheckBox* m_followStyleSheets;
    QCheckBox* m_pageRequisites;
    std::vector<QRadioButton*> m_render;
};
