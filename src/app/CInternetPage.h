// SPDX-License-Identifier: MIT
#pragma once

#include <QRadioButton>
#include <string>
#include <vector>

#include "app/CPropertyPage.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

// "Internet": connection time-out, delay and attempts, the cookie file every download starts
// from, header lines added to every request, and the code page asked for. The proxy box is
// shown disabled and never stored.
class CInternetPage : public CPropertyPage {
  public:
    CInternetPage();

    int m_bUseProxy = 0;
    unsigned int m_nTimeOut = 0;  // "TimeOut"
    unsigned int m_nDelay = 0;    // "Delay"
    unsigned int m_nRetries = 0;  // "RetryNumder"
    int m_nCharset = -1;          // "CodePage"
    std::string m_strCookieFile;  // "CookieFile"
    std::string m_strHeaders;     // "ExtraHeaders", as the settings file holds it

    // "Browse...": a chosen cookie file replaces the edit's text.
    void OnBrowseCookieFile();

  protected:
    void DoDataExchange(CDataExchange& dx) override;

  private:
    QCheckBox* m_useProxy;
    QLineEdit* m_timeOut;
    QLineEdit* m_delay;
    QLineEdit* m_retries;
    QLineEdit* m_cookieFile;
    QPlainTextEdit* m_headers;
    std::vector<QRadioButton*> m_charset;
};
