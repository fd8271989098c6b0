// SPDX-License-Identifier: MIT
#pragma once

#include "app/CPropertyPage.h"

class QCheckBox;
class QLineEdit;

// "Schedulling": shut down and disconnect after a download. The end-by-time fields are shown
// disabled and carried unchanged; nothing acts on them.
class CShedule : public CPropertyPage {
  public:
    CShedule();

    int m_bShutDown = 0;         // "ShutAtterDownLoad"
    int m_bEndByTime = 0;        // "m_EndPerTime"
    unsigned int m_nHour = 0;    // "m_Hour"
    unsigned int m_nMinute = 0;  // "m_Min"
    int m_bDisconnect = 0;       // "DiscAtterDownLoad"

  protected:
    void DoDataExchange(CDataExchange& dx) override;

  private:
    QCheckBox* m_shutDown;
    QCheckBox* m_endByTime;
    QLineEdit* m_hour;
    QLineEdit* m_minute;
    QCheckBox* m_disconnect;
};
