// SPDX-License-Identifier: MIT
#include <sys/stat.h>

#include <memory>

#include "engine/Clock.h"
#include "engine/DownloadEvents.h"
#include "engine/Globals.h"
#include "engine/LocalNaming.h"
#include "engine/MyParser.h"
#include "site/ElemList.h"

namespace {

// Inode and device show whether the path still names the same file; size and modification time
// show whether it was written. A rewrite in place keeps the inode, so one of equal length is told
// apart by its time alone, down to the nanosecond.
bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

std::int16_t MyParser::FetchElement(const std::string& address, const std::string& folder,
                                    std::string& localPath) {
    const LocalTarget target = PrepareLocalPath(address, folder);
    localPath = target.localPath;
    struct stat before {};
    // Taken before the transfer, because the getters write to this same path.
    const bool existed = !localPath.empty() && ::stat(localPath.c_str(), &before) == 0;
    // A re-check that fails before its answer is checked has found no change; the value
    // left by the previous element must not speak for this one.
    m_Modified = 0;
    if (!localPath.empty()) {
        if (target.parts.scheme.find("ftp") != std::string::npos)
            FtpGet(target.canonical, localPath);
        else
            HttpGet(target.canonical, localPath);
    }
    SetActivity(m_Index, 0);
    if (m_pProgress) m_pProgress->ThreadText(m_Index, " ");

    struct stat status {};
    // Neither getter returns a result, so success is read from the disk: without a regular file at
    // the path the fetch failed.
    if (localPath.empty() || ::stat(localPath.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return -1;
    if (m_IfModified.empty()) {
        // A file left from an earlier copy is no proof that this fetch stored anything.
        if (existed && SameFile(before, status)) return -1;
        RecordElement(*m_pList, address, localPath, static_cast<std::int32_t>(status.st_size));
        return 1;
    }
    // A re-check leaves the element list and the fetched counter as they are; RecordElement runs
    // for first fetches only.
    return m_Modified != 0 ? 1 : -1;
}

int MyParser::RecordElement(ElemList& list, const std::string& address,
                            const std::string& localPath, std::int32_t size) {
    // Held from Find through AddTail, so no other holder of the lock can add the same address in
    // between. ElementFetched is also called under it, so a receiver must not take ElementLock on
    // this thread.
    std::lock_guard lock(ElementLock);
    sElemList* element = list.Find(address);
    const bool found = element != nullptr;
    if (!found) {
        auto created = std::make_unique<sElemList>();
        created->m_Url = address;
        element = list.AddTail(std::move(created));
    }
    element->m_LocalPath = localPath;
    element->m_Time = CurrentClock().Now();
    element->m_nSize = size;
    element->m_bLoaded = 1;
    // Counts stored copies, not elements: updating an existing entry increases it too.
    if (m_pFetched) ++*m_pFetched;
    if (m_pTree) m_pTree->ElementFetched(element);
    return found ? 1 : 0;
}
