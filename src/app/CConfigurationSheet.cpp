// SPDX-License-Identifier: MIT
#include "app/CConfigurationSheet.h"

#include <algorithm>

#include "app/CDnldPage.h"
#include "app/CInternetPage.h"
#include "app/CMyComp.h"
#include "app/CRulesPage.h"
#include "app/CShedule.h"
#include "app/CSponsor.h"

CConfigurationSheet::CConfigurationSheet(QWidget* parent, const std::string& startAddress)
    : CPropertySheet(parent),
      m_pDnld(new CDnldPage),
      m_pInternet(new CInternetPage),
      m_pMyComp(new CMyComp),
      m_pShedule(new CShedule),
      m_pSponsor(new CSponsor),
      m_pRules(new CRulesPage) {
    Read(ReadAllSetup());
    // The other pages hold what they were given, or what they took when the user left them.
    m_pRules->m_startAddress = startAddress;
    m_pRules->m_sheetValues = [this] { return Values(); };
    AddPage(m_pDnld);
    AddPage(m_pInternet);
    AddPage(m_pMyComp);
    AddPage(m_pShedule);
    AddPage(m_pSponsor);
    AddPage(m_pRules);
}

void CConfigurationSheet::Read(const SetupValues& v) {
    // Unsigned members take the integers as they are: a -1 in the file comes back as -1.
    m_pMyComp->m_strFolder = v.DownloadFolder;
    m_pMyComp->m_nNeededKB = v.NeededKB;
    m_pMyComp->m_nWorkers = static_cast<unsigned int>(v.NumberOfTreads);
    m_pDnld->m_nTypes = v.FileTypesArea;
    m_pDnld->m_nArea = v.InternetArea;
    m_pDnld->m_nNesting = static_cast<unsigned int>(v.ReferDepth);
    m_pInternet->m_nTimeOut = static_cast<unsigned int>(v.TimeOut);
    m_pInternet->m_nDelay = static_cast<unsigned int>(v.Delay);
    m_pInternet->m_nRetries = static_cast<unsigned int>(v.RetryNumder);
    m_pInternet->m_nCharset = v.CodePage;
    m_pShedule->m_bShutDown = v.ShutAtterDownLoad;
    m_pShedule->m_bDisconnect = v.DiscAtterDownLoad;
    m_pShedule->m_bEndByTime = v.m_EndPerTime;
    m_pShedule->m_nHour = static_cast<unsigned int>(v.m_Hour);
    m_pShedule->m_nMinute = static_cast<unsigned int>(v.m_Min);
    m_pSponsor->m_nSponsor = v.VidSponsor;
    m_pDnld->m_bFollowStyleSheets = v.FollowStyleSheets;
    m_pDnld->m_bPageRequisites = v.PageRequisites;
    m_pRules->m_bFollowRobots = v.FollowRobots;
    m_pRules->m_nMaxRetryWaitSeconds = static_cast<unsigned int>(v.MaxRetryWaitSeconds);
    m_pRules->m_nMaxPerServer = static_cast<unsigned int>(v.MaxPerServer);
    m_pRules->m_nMaxKBPerSecond = static_cast<unsigned int>(v.MaxKBPerSecond);
    m_pRules->m_nMaxSiteMB = static_cast<unsigned int>(v.MaxSiteMB);
    m_pRules->m_nMaxMinutes = static_cast<unsigned int>(v.MaxMinutes);
    m_pRules->m_strRules = v.Rules;
    m_pDnld->m_nRenderScripts = v.RenderScripts;
    m_pInternet->m_strCookieFile = v.CookieFile;
    m_pInternet->m_strHeaders = v.ExtraHeaders;
}

SetupValues CConfigurationSheet::Values() const {
    SetupValues v;
    v.DownloadFolder = m_pMyComp->m_strFolder;
    v.NeededKB = m_pMyComp->m_nNeededKB;
    v.FileTypesArea = m_pDnld->m_nTypes;
    v.InternetArea = m_pDnld->m_nArea;
    v.NumberOfTreads = static_cast<int>(std::min(m_pMyComp->m_nWorkers, kMaxWorkers));
    v.ReferDepth = static_cast<int>(m_pDnld->m_nNesting);
    v.ShutAtterDownLoad = m_pShedule->m_bShutDown;
    v.DiscAtterDownLoad = m_pShedule->m_bDisconnect;
    v.m_EndPerTime = m_pShedule->m_bEndByTime;
    v.m_Hour = static_cast<int>(m_pShedule->m_nHour);
    v.m_Min = static_cast<int>(m_pShedule->m_nMinute);
    v.TimeOut = static_cast<int>(m_pInternet->m_nTimeOut);
    v.Delay = static_cast<int>(m_pInternet->m_nDelay);
    v.RetryNumder = static_cast<int>(m_pInternet->m_nRetries);
    v.CodePage = m_pInternet->m_nCharset;
    v.VidSponsor = m_pSponsor->m_nSponsor;
    v.FollowStyleSheets = m_pDnld->m_bFollowStyleSheets;
    v.PageRequisites = m_pDnld->m_bPageRequisites;
    v.FollowRobots = m_pRules->m_bFollowRobots;
    v.MaxRetryWaitSeconds = static_cast<int>(m_pRules->m_nMaxRetryWaitSeconds);
    v.MaxPerServer = static_cast<int>(m_pRules->m_nMaxPerServer);
    v.MaxKBPerSecond = static_cast<int>(m_pRules->m_nMaxKBPerSecond);
    v.MaxSiteMB = static_cast<int>(m_pRules->m_nMaxSiteMB);
    v.MaxMinutes = static_cast<int>(m_pRules->m_nMaxMinutes);
    v.Rules = m_pRules->m_strRules;
    v.RenderScripts = m_pDnld->m_nRenderScripts;
    v.CookieFile = m_pInternet->m_strCookieFile;
    v.ExtraHeaders = m_pInternet->m_strHeaders;
    return v;
}

void CConfigurationSheet::OnOK() {
    // A failed write is not reported, as with every settings write.
    WriteAllSetup(Values());
}

void OnConfiguration(QWidget* parent, const std::string& startAddress) {
    CConfigurationSheet sheet(parent, startAddress);
    sheet.DoModal();
}
