// SPDX-License-Identifier: MIT
#pragma once

#include <QRadioButton>
#include <vector>

#include "app/CPropertyPage.h"

class QCheckBox;
class QLineEdit;

// "Internet": connection time-out, delay and attempts, and the code page asked for. The
// proxy box is shown disabled and never stored.
class CInternetPage : public CPropertyPage {
  public:
    CInternetPage();

    int m_bUseProxy = 0;
    unsigned int m_nTimeOut = 0;  // "TimeOut"
    unsigned int m_nDelay = 0;    // "Delay"
    unsigned int m_nRetries = 0;  // "RetryNumder"
    int m_nCharset = -1;          // "CodePage"

  protected:
    void DoDataExchange(CDataExchange& dx) override;

  private:
    QCheckBox* m_useProxy;
    QLineEdit* m_timeOut;
    QLineEdit* m_delay;
    QLineEdit* m_retries;
    std::vector<QRadioButton*> m_charset;
};
