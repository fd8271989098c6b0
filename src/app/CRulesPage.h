// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "app/CPropertyPage.h"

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

    // What the rules on the page say of address: the rule that decides, or that none does.
    QString Verdict(const QString& address) const;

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
};
