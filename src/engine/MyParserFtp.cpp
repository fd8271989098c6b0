// SPDX-License-Identifier: MIT
#include <climits>
#include <memory>

#include "engine/CopyBlocks.h"
#include "engine/DownloadEvents.h"
#include "engine/DownloadPolicy.h"
#include "engine/FtpConnection.h"
#include "engine/FtpFile.h"
#include "engine/FtpFileFind.h"
#include "engine/Globals.h"
#include "engine/InternetErrors.h"
#include "engine/MyParser.h"
#include "engine/MySession.h"
#include "engine/PercentEscape.h"
#include "engine/UrlUtils.h"

namespace {

// The path as the server names it: an address carries its bytes percent-encoded.
std::string ServerPath(const UrlParts& parts) {
    return PercentDecode("/" + parts.directory + parts.file);
}

std::string ServerName(const UrlParts& parts) {
    // Drops two characters in front and one at the end, so "//ab/" gives "ab". A host of three
    // characters or fewer gives an empty name, on which FtpProbe does not connect.
    return parts.host.size() > 3 ? parts.host.substr(2, parts.host.size() - 3) : std::string();
}

void CloseRemote(FtpFile*& file) {
    if (!file) return;
    file->Close();
    delete file;
    file = nullptr;
}

}  // namespace

TransferOutcome MyParser::FtpGet(const std::string& address, const std::string& localPath) {
    TransferOutcome outcome;
    if (m_pProgress) m_pProgress->ThreadText(m_Index, address);
    SetActivity(m_pActivity, m_Index, WorkerActivity::Requesting);
    m_Modified = 1;
    std::optional<std::uint64_t> fileSize;
    const int size = FtpProbe(address, &fileSize);
    if (m_Modified == 0) {
        SetActivity(m_pActivity, m_Index, WorkerActivity::Idle);
        outcome.requestResult = 0;
        return outcome;
    }
    if (m_pProgress) m_pProgress->ThreadRange(m_Index, size / 4096);

    const UrlParts parts = SplitUrl(address, address);
    FtpFile* remote = nullptr;
    // Without a session the worker has nothing to fetch with: it counts as unreachable.
    outcome.requestResult = 1;
    bool whole = !m_pFtp || parts.file.empty();
    if (!whole) {
        try {
            remote = m_pFtp->OpenFile(ServerPath(parts), kGenericRead, kFtpTransferTypeBinary,
                                      static_cast<std::uintptr_t>(m_Index));
        } catch (const InternetException& e) {
            outcome.requestResult = e.m_dwError;
            // The server could not reach this client for the data (a client behind a NAT, a
            // firewall): the whole address, which goes passive, still can.
            whole =
                e.m_dwError == kErrorInternetCannotConnect || e.m_dwError == kErrorInternetTimeout;
        } catch (const std::exception&) {
            outcome.requestResult = kErrorInternetInternal;
        }
    }
    if (whole && m_pSession) {
        try {
            remote = m_pSession->OpenURL(address, static_cast<std::uintptr_t>(m_Index),
                                         kFlagTransferBinary);
        } catch (const InternetException& e) {
            outcome.requestResult = e.m_dwError;
            remote = nullptr;
        } catch (const std::exception&) {
            outcome.requestResult = kErrorInternetInternal;
            remote = nullptr;
        }
    }
    if (!remote) {
        if (m_pProgress) m_pProgress->ThreadReset(m_Index);
        SetActivity(m_pActivity, m_Index, WorkerActivity::Idle);
        if (m_pProgress) m_pProgress->ThreadText(m_Index, address);
        return outcome;
    }
    outcome.requestResult = 200;

    LocalFile local;
    if (!local.Create(localPath)) {
        outcome.localError = local.Error();
        SetActivity(m_pActivity, m_Index, WorkerActivity::Idle);
        if (m_pProgress) m_pProgress->ThreadReset(m_Index);
        CloseRemote(remote);
        return outcome;
    }
    // The transfer itself is not sized (not every server sizes a file it sends): the look-up's
    // size is what a file must come to.
    if (!parts.file.empty() && !remote->IsListing()) outcome.expected = fileSize;
    SetActivity(m_pActivity, m_Index, WorkerActivity::Receiving);
    CopyBlocks(*remote, local, kReadBlock, m_Index, m_pProgress, m_pBytes, outcome,
               m_pPolicy ? &m_pPolicy->rate : nullptr, m_pAbandon);
    if (m_pProgress) m_pProgress->ThreadReset(m_Index);
    CloseRemote(remote);
    FinishLocalCopy(local, m_IfModified.empty(), outcome);
    SetActivity(m_pActivity, m_Index, WorkerActivity::Idle);
    return outcome;
}

int MyParser::FtpProbe(const std::string& address, std::optional<std::uint64_t>* fileSize) {
    const UrlParts parts = SplitUrl(address, address);
    const std::string server = ServerName(parts);
    const std::string path = ServerPath(parts);

    if (m_pFtp) {
        m_pFtp->Close();
        delete m_pFtp;
        m_pFtp = nullptr;
    }
    // Without a session there is nothing to connect with; the element fails.
    if (!m_pSession || server.empty()) return 0;
    try {
        m_pFtp = m_pSession->GetFtpConnection(server);
    } catch (const std::exception&) {
        m_pFtp = nullptr;
    }
    if (!m_pFtp) return 0;

    std::uint64_t size = 0;
    FtpFileFind finder(m_pFtp, static_cast<std::uintptr_t>(m_Index));
    try {
        if (finder.FindFile(path, kFlagReload)) {
            finder.FindNextFile();
            size = finder.GetLength();
            if (fileSize && !finder.MatchesMask(kFileAttributeDirectory)) *fileSize = size;
            if (!m_IfModified.empty()) {
                m_Modified = 1;
                // An entry without a time counts as changed: nothing says the copy is current.
                std::int64_t time = 0;
                if (!finder.MatchesMask(kFileAttributeDirectory) && finder.GetLastWriteTime(time) &&
                    time <= m_ElemTime) {
                    m_Modified = 0;
                }
            }
        }
    } catch (const std::exception&) {
        // The size found so far stays the result.
    }
    finder.Close();
    return size > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
}
