// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "app/CPropertySheet.h"
#include "site/Settings.h"

class CDnldPage;
class CInternetPage;
class CMyComp;
class CShedule;
class CSponsor;
class CRulesPage;

// The settings sheet of "Configuration ...": every key of the settings file on six pages,
// read when the sheet is made and written back, all of them, when it is confirmed with OK.
class CConfigurationSheet : public CPropertySheet {
  public:
    // startAddress is the address box of the active document: the Rules page tries addresses
    // as a download started from it would decide them.
    explicit CConfigurationSheet(QWidget* parent = nullptr, const std::string& startAddress = {});

    CDnldPage* m_pDnld;
    CInternetPage* m_pInternet;
    CMyComp* m_pMyComp;
    CShedule* m_pShedule;
    CSponsor* m_pSponsor;
    CRulesPage* m_pRules;

    // The values the pages hold now, as OK writes them.
    SetupValues Values() const;

    static constexpr unsigned int kMaxWorkers = 16;

  protected:
    void OnOK() override;

  private:
    void Read(const SetupValues& values);
};

// "Configuration ...": runs the sheet modally over the settings file.
void OnConfiguration(QWidget* parent, const std::string& startAddress);
