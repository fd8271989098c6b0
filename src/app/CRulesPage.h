// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/CPropertyPage.h"
#include "site/AddressDecision.h"
#include "site/Settings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Rules": robots.txt, the pacing and size caps of a download, and the ordered take and leave
// rules with a line that tries an address against them as they stand on the page.
class CRulesPage : public CPropertyPage {
  public:
    CRulesPage();

    int m_bFollowRobots = 1;                  // "FollowRobots"
    unsigned int m_nMaxRetryWaitSeconds = 0;  // "MaxRetryWaitSeconds"
    unsigned int m_nMaxPerServer = 0;         // "MaxPerServer"
    unsigned int m_nMaxKBPerSecond = 0;       // "MaxKBPerSecond"
    unsigned int m_nMaxSiteMB = 0;            // "MaxSiteMB"
    unsigned int m_nMaxMinutes = 0;           // "MaxMinutes"
    std::string m_strRules;                   // "Rules", as the settings file holds it
    // What the try-line decides from besides this page: the sheet's values as they stand
    // (none: the settings file's) and the address a download would start from.
    std::function<SetupValues()> m_sheetValues;
    std::string m_startAddress;

    // How a download started now would decide address, with the values of the sheet as they
    // stand, not yet written: a line per test, then the verdict. robots.txt is not asked.
    QString Verdict(const QString& address) const;

    // Another page's values may have changed while this one was hidden.
    void OnSetActive() override;

  protected:
    void DoDataExchange(CDataExchange& dx) override;

  private:
    void Move(int by);
    void UpdateVerdict();

    QCheckBox* m_followRobots;
    QLineEdit* m_maxRetryWait;
    QLineEdit* m_maxPerServer;
    QLineEdit* m_maxKBPerSecond;
    QLineEdit* m_maxSiteMB;
    QLineEdit* m_maxMinutes;
    QListWidget* m_rules;
    QLineEdit* m_try;
    QLabel* m_verdict;
    // The settings file's values, read once each time the page is shown, not on every key.
    mutable std::optional<DecisionSettings> m_fileSettings;
};
