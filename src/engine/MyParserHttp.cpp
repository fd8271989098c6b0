// SPDX-License-Identifier: MIT
#include <algorithm>
#include <mutex>

#include "engine/Clock.h"
#include "engine/CopyBlocks.h"
#include "engine/DownloadEvents.h"
#include "engine/DownloadPolicy.h"
#include "engine/DownloadSession.h"
#include "engine/Globals.h"
#include "engine/HttpDate.h"
#include "engine/InternetSession.h"
#include "engine/LoginAddress.h"
#include "engine/MyParser.h"
#include "engine/MySession.h"
#include "engine/UrlUtils.h"

namespace {

constexpr const char* kUserAgent = "Trawlix (Windows)";
constexpr std::uint32_t kRequestFlags =
    kFlagReload | kFlagExistingConnect | kFlagNoCacheWrite | kFlagTransferBinary;
constexpr int kTimeoutWaitMs = 1000;

// The Accept-Charset line for the code page: the first request of an element and a request
// sent again after a rebuilt session ask differently for KOI-8.
const char* AcceptCharset(int codePage, bool resent) {
    if (codePage == 1) return "Accept-Charset: windows-1251,*,*";
    if (codePage == 2) return resent ? "Accept-Charset: koi-8r,*,*" : "Accept-Charset: koi-8,*,*";
    return nullptr;
}

std::uint32_t NonNegative(int value) {
    return value > 0 ? static_cast<std::uint32_t>(value) : 0;
}

// The download's limits on every transfer.
TransferLimits LimitsOfEachTransfer(const DownloadLimits& download) {
    TransferLimits limits;
    limits.totalTimeoutMs = static_cast<long>(NonNegative(download.transferTimeOut)) * 1000;
    limits.maxBodyBytes = std::uint64_t{NonNegative(download.maxFileKB)} * 1024;
    limits.minBytesPerSecond = NonNegative(download.minBytesPerSecond);
    limits.askCompressed = download.compression;
    return limits;
}

MySession* CreateSession(int index, const std::atomic<bool>* abandon, const DownloadLimits& limits,
                         const DownloadSession* download) {
    auto* session = new MySession(kUserAgent, static_cast<std::uintptr_t>(index),
                                  kOpenTypePreconfig, nullptr, nullptr, 0);
    session->SetAbandonFlag(abandon);
    session->SetDownloadSession(download);
    session->SetOption(kOptionConnectTimeout, NonNegative(SessionTimeOut.load()) * 30);
    session->SetOption(kOptionConnectBackoff, NonNegative(SessionDelay.load()));
    session->SetOption(kOptionConnectRetries, NonNegative(SessionRetries.load()));
    session->EnableStatusCallback(true);
    // FTP transfers take the session's limits, HTTP connections their own.
    session->SetTransferLimits(LimitsOfEachTransfer(limits));
    return session;
}

// Opens the GET request of object with the element's header lines and sends it. The request
// is in file before anything can throw, so the caller can close it after a failure.
void SendGet(HttpConnection& connection, HttpFile*& file, const std::string& object, int worker,
             const std::string& ifModified, const std::string& ifNoneMatch, int codePage,
             bool resent) {
    file = connection.OpenRequest("GET", object, nullptr, static_cast<std::uintptr_t>(worker),
                                  nullptr, nullptr, kRequestFlags);
    if (!ifModified.empty()) file->AddRequestHeaders(ifModified, kAddReqFlagAddIfNew);
    if (!ifNoneMatch.empty()) file->AddRequestHeaders(ifNoneMatch, kAddReqFlagAddIfNew);
    if (const char* charset = AcceptCharset(codePage, resent)) {
        file->AddRequestHeaders(charset, kAddReqFlagAddIfNew);
    }
    // The user's lines come last: with AddIfNew they never displace one of the above.
    if (const DownloadSession* download = connection.GetSession()->GetDownloadSession()) {
        for (const std::string& line : download->ExtraHeaders())
            file->AddRequestHeaders(line, kAddReqFlagAddIfNew);
    }
    file->SendRequest();
}

void DeleteRequest(HttpFile*& file, bool drainRest = true) {
    if (!file) return;
    file->Close(drainRest);
    delete file;
    file = nullptr;
}

bool IsHttps(const std::string& scheme) {
    return scheme.size() == 6 && (scheme[0] | 0x20) == 'h' && (scheme[1] | 0x20) == 't' &&
           (scheme[2] | 0x20) == 't' && (scheme[3] | 0x20) == 'p' && (scheme[4] | 0x20) == 's' &&
           scheme[5] == ':';
}

}  // namespace

int MyParser::OpenSession() {
    if (m_pSession) return 1;
    try {
        m_pSession = CreateSession(m_Index, m_pAbandon, m_Limits, m_pDownload);
        m_pSession->m_pStatus = m_pStatus;
        m_pSession->m_pProgress = m_pProgress;
        return 1;
    } catch (...) {
        m_pSession = nullptr;
        return 0;
    }
}

std::string MyParser::ConnectionServer(const UrlParts& parts) {
    std::string server =
        parts.host.size() > 3 ? parts.host.substr(2, parts.host.size() - 3) : std::string();
    // A secure address keeps its scheme in the server name, so it never shares a plain
    // connection to the same host.
    if (!server.empty() && IsHttps(parts.scheme)) server = "https://" + server;
    return server;
}

TransferOutcome MyParser::HttpGet(const std::string& address, const std::string& localPath) {
    TransferOutcome outcome;
    const UrlParts parts = SplitUrl(address, address);
    const std::string server = ConnectionServer(parts);
    const std::string object = "/" + parts.directory + parts.file;

    SetActivity(m_pActivity, m_Index, WorkerActivity::Requesting);
    outcome.requestResult = RequestPaced(server, object, ServerKey(address));
    if (outcome.requestResult != 200) {
        SetActivity(m_pActivity, m_Index, WorkerActivity::Idle);
        return outcome;
    }

    // A page that sends every address to its login form: what came is the form, not the page.
    if (m_pFile->RedirectCount() > 0 && LooksLikeLoginAddress(m_pFile->EffectiveUrl())) {
        DeleteRequest(m_pFile);
        outcome.loginPage = true;
        SetActivity(m_pActivity, m_Index, WorkerActivity::Idle);
        return outcome;
    }

    m_ContentType = m_pFile->ContentType();
    m_ETag = m_pFile->ETag();
    m_LastModified = m_pFile->LastModifiedText();
    if (m_pPolicy) {
        if (const RuleList::Rule* rule = m_pPolicy->rules.MatchType(m_ContentType);
            rule && !rule->take) {
            // Left on the headers alone: the body is dropped unread with its connection.
            DeleteRequest(m_pFile, false);
            outcome.left = true;
            SetActivity(m_pActivity, m_Index, WorkerActivity::Idle);
            return outcome;
        }
        if (m_pPolicy->followRobots && HeaderSaysNoFollow(m_pFile->RobotsTag())) m_NoFollow = true;
    }
    SetActivity(m_pActivity, m_Index, WorkerActivity::Receiving);
    LocalFile local;
    if (!local.Create(localPath)) {
        outcome.localError = local.Error();
        SetActivity(m_pActivity, m_Index, WorkerActivity::Idle);
        return outcome;
    }
    outcome.expected = m_pFile->BodyLength();
    CopyBlocks(*m_pFile, local, kReadBlock, m_Index, m_pProgress, m_pBytes, outcome,
               m_pPolicy ? &m_pPolicy->rate : nullptr, m_pAbandon);
    if (m_pProgress) m_pProgress->ThreadReset(m_Index);
    // A broken answer is dropped, not read away: its connection cannot serve another request.
    DeleteRequest(m_pFile, outcome.remoteEnded);
    FinishLocalCopy(local, m_IfModified.empty(), outcome);
    SetActivity(m_pActivity, m_Index, WorkerActivity::Idle);
    return outcome;
}

int MyParser::RequestPaced(const std::string& server, const std::string& object,
                           const std::string& serverKey) {
    if (!m_pPolicy || serverKey.empty()) return HttpRequest(server, object);
    for (int attempt = 0;; ++attempt) {
        m_pPolicy->pacing.WaitTurn(serverKey, m_pAbandon);
        const int result = HttpRequest(server, object);
        if ((result != 429 && result != 503) || attempt >= m_pPolicy->retries || Abandoned())
            return result;
        // Not a failure yet: the server is asked again once the wait it named (or 1, 2, 4 ...
        // seconds) has passed, and no worker sends it anything meanwhile.
        const long long cap = std::max(0, m_pPolicy->maxRetryWaitSeconds);
        long long seconds = RetryAfterSeconds(m_pFile->RetryAfter(), CurrentClock().Now());
        if (seconds < 0) seconds = 1LL << std::min(attempt, 30);
        seconds = std::min(seconds, cap);
        DeleteRequest(m_pFile);
        const std::string text = "Server asks to wait " + std::to_string(seconds) + " s";
        if (m_pStatus) m_pStatus->SessionStatus(text);
        if (m_pProgress) m_pProgress->ThreadText(m_Index, server + object + " - " + text);
        m_pPolicy->pacing.BackOff(serverKey, std::chrono::seconds(seconds));
    }
}

int MyParser::HttpRequest(const std::string& server, const std::string& object) {
    if (server.empty() || object.empty()) return 0;
    // A failed connection leaves the worker without a session; it gets a new one here so
    // that one unreachable server does not end its work.
    if (!m_pSession && !OpenSession()) return 1;

    m_pSession->m_Address = server + object;
    if (m_pProgress) m_pProgress->ThreadText(m_Index, m_pSession->m_Address);

    DeleteRequest(m_pFile);

    if (m_HttpServer != server && m_pHttp) {
        m_pHttp->Close();
        delete m_pHttp;
        m_pHttp = nullptr;
    }

    if (!m_pHttp) {
        m_pSession->m_Object = object;
        try {
            m_pHttp = m_pSession->GetHttpConnection(server);
            m_HttpServer = server;
        } catch (const InternetException& e) {
            const int result = e.m_dwError;
            CloseAll();
            return result;
        }
        m_pHttp->SetTransferLimits(LimitsOfEachTransfer(m_Limits));
    }

    int result = 0;
    try {
        SendGet(*m_pHttp, m_pFile, object, m_Index, m_IfModified, m_IfNoneMatch, m_CodePage, false);
    } catch (const InternetException& e) {
        DeleteRequest(m_pFile, false);
        const int error = e.m_dwError;
        CloseAll();
        if (Abandoned()) return error;
        if (error == kErrorInternetTimeout) {
            InternetSession::SleepUnlessAbandoned(m_pAbandon,
                                                  std::chrono::milliseconds(kTimeoutWaitMs));
        }
        result = HttpReconnect(server, object);
        if (result != 200) return result;
    } catch (const std::exception&) {
        DeleteRequest(m_pFile, false);
        CloseAll();
        return 0;
    }

    result = m_pFile->QueryInfoStatusCode();

    if (!m_IfModified.empty()) {
        m_Modified = 1;
        // An answer without Last-Modified counts as modified: nothing says the copy is current.
        std::int64_t lastModified = 0;
        if (m_pFile->QueryInfoLastModified(lastModified) &&
            CompareCalendarDate(m_ElemTime, lastModified) > 0) {
            result = 0;
            m_Modified = 0;
        } else if (result != 200) {
            // 304: the server itself says the stored copy is current. Any other answer
            // stores nothing, so the copy on disk is still the old one.
            m_Modified = 0;
        }
    }

    std::uint32_t length = 0;
    if (m_pProgress && m_pFile->QueryInfoContentLength(length)) {
        m_pProgress->ThreadRange(m_Index, static_cast<int>(length / 4096));
    }
    return result;
}

int MyParser::HttpReconnect(const std::string& server, const std::string& object) {
    if (server.empty() || object.empty()) return 0;

    CloseAll();
    try {
        m_pSession = CreateSession(m_Index, m_pAbandon, m_Limits, m_pDownload);
        m_pSession->m_Address = server + object;
    } catch (const InternetException& e) {
        m_pSession = nullptr;
        return e.m_dwError;
    } catch (const std::exception&) {
        m_pSession = nullptr;
        return 0;
    }

    m_pSession->m_pStatus = m_pStatus;
    m_pSession->m_pProgress = m_pProgress;

    try {
        m_pSession->m_Object = object;
        m_pHttp = m_pSession->GetHttpConnection(server);
        m_HttpServer = server;
    } catch (const InternetException& e) {
        const int result = e.m_dwError;
        CloseAll();
        return result;
    } catch (const std::exception&) {
        return 0;
    }
    m_pHttp->SetTransferLimits(LimitsOfEachTransfer(m_Limits));

    try {
        SendGet(*m_pHttp, m_pFile, object, m_Index, m_IfModified, m_IfNoneMatch, m_CodePage, true);
        return 200;
    } catch (const InternetException& e) {
        DeleteRequest(m_pFile, false);
        const int result = e.m_dwError;
        CloseAll();
        return result;
    } catch (const std::exception&) {
        DeleteRequest(m_pFile, false);
        CloseAll();
        return 0;
    }
}

void MyParser::DropHttpConnection() {
    DeleteRequest(m_pFile, false);
    if (m_pHttp) {
        m_pHttp->Close();
        delete m_pHttp;
        m_pHttp = nullptr;
    }
    m_HttpServer.clear();
}

int MyParser::CloseAll() {
    m_HttpServer.clear();
    std::lock_guard<std::mutex> lock(ElementLock);
    try {
        // Nothing read away here: the lock is never held while waiting on the network.
        DeleteRequest(m_pFile, false);
        if (m_pHttp) {
            m_pHttp->Close();
            delete m_pHttp;
            m_pHttp = nullptr;
        }
        if (m_pFtp) {
            m_pFtp->Close();
            delete m_pFtp;
            m_pFtp = nullptr;
        }
        if (m_pSession) {
            m_pSession->Close();
            delete m_pSession;
            m_pSession = nullptr;
        }
    } catch (...) {
        // What was not closed yet stays open.
    }
    return 1;
}
