// SPDX-License-Identifier: MIT
#include <cstring>
#include <limits>
#include <memory>

#include "engine/Clock.h"
#include "engine/DownloadEvents.h"
#include "engine/ElemList.h"
#include "engine/Globals.h"
#include "engine/LocalNaming.h"
#include "engine/MyParser.h"
#include "engine/PartFiles.h"
#include "engine/UrlUtils.h"
#include "engine/UserInfo.h"

namespace {

std::string DiskFullMessage(const std::string& folder, int error) {
    return "Cannot write to the download folder " + folder + ": " + std::strerror(error) +
           ". The download was stopped.";
}

}  // namespace

std::int16_t MyParser::FetchElement(const std::string& address, const std::string& folder,
                                    std::string& localPath) {
    const LocalTarget target = PrepareLocalPath(address, folder, m_KeepQueries != 0);
    localPath = target.localPath;
    // A re-check that fails before its answer is checked has found no change; the value
    // left by the previous element must not speak for this one.
    m_Modified = 0;
    m_StoredSize = 0;
    m_PartialKept = false;
    m_ContentType.clear();
    m_ETag.clear();
    m_LastModified.clear();
    m_NoFollow = false;
    TransferOutcome outcome;
    outcome.requestResult = 0;
    if (!localPath.empty()) {
        // Files a copy that has ended left behind in this directory go before it is written.
        PartFiles::SweepOnce(localPath.substr(0, localPath.rfind('/') + 1));
        outcome = IsFtpScheme(target.parts.scheme) ? FtpGet(target.canonical, localPath)
                                                   : HttpGet(target.canonical, localPath);
    }
    SetActivity(m_pActivity, m_Index, WorkerActivity::Idle);
    if (m_pProgress) m_pProgress->ThreadText(m_Index, " ");

    m_RequestResult = outcome.requestResult;
    m_Failure = localPath.empty() ? FetchFailure::Refused : outcome.Failure();
    m_PartialKept = outcome.inPlace && !outcome.Whole();
    if (m_Failure == FetchFailure::Password && m_pStatus) {
        std::string host;
        int port = 0;
        if (HttpServerOf(target.canonical, host, port)) m_pStatus->PasswordWanted(host, port);
    }
    if (outcome.DiskFull() && m_pStatus)
        m_pStatus->DiskFull(DiskFullMessage(folder, outcome.localError));
    // Only what this transfer stored counts: a file under the name may be an earlier copy or
    // another process's.
    if (!outcome.Whole()) return -1;
    m_StoredSize = static_cast<std::int64_t>(outcome.written);
    if (m_IfModified.empty()) {
        RecordElement(*m_pList, address, localPath, m_StoredSize);
        return 1;
    }
    return m_Modified != 0 ? 1 : -1;
}

int MyParser::RecordElement(ElemList& list, const std::string& address,
                            const std::string& localPath, std::int64_t size) {
    const std::uint64_t hash = ElemList::Hash(address);
    std::lock_guard lock(ElementLock);
    sElemList* element = list.Find(address, hash);
    const bool found = element != nullptr;
    if (!found) {
        auto created = std::make_unique<sElemList>();
        created->m_Url = address;
        element = list.AddTail(std::move(created), hash);
    }
    element->m_LocalPath = localPath;
    element->m_Time = CurrentClock().Now();
    element->m_nSize = ClampedSize(size);
    element->m_bLoaded = 1;
    element->m_ETag = m_ETag;
    element->m_LastModified = m_LastModified;
    element->m_nChange = ElementChange::New;
    if (m_pFetched) ++*m_pFetched;
    if (m_pTree) m_pTree->ElementFetched({element, element->m_Url, localPath, 1});
    return found ? 1 : 0;
}
