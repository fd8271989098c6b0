// SPDX-License-Identifier: MIT
#pragma once

#include <QRadioButton>
#include <vector>

#include "app/CPropertyPage.h"

// "Sponsor": whether the sponsor page is shown when the program starts.
class CSponsor : public CPropertyPage {
  public:
    CSponsor();

    int m_nSponsor = -1;  // "VidSponsor"

  protected:
    void DoDataExchange(CDataExchange& dx) override;

  private:
    std::vector<QRadioButton*> m_sponsor;
};
