// SPDX-License-Identifier: MIT
#include "engine/FtpHandle.h"

#include <sys/socket.h>

#include <chrono>

#include "engine/Clock.h"
#include "engine/FtpConnection.h"
#include "engine/InternetErrors.h"
#include "engine/InternetSession.h"
#include "engine/PercentEscape.h"
#include "engine/SocketStatus.h"
#include "engine/StatusText.h"
#include "engine/TransferHandles.h"

namespace {

// Every byte but the unreserved ones and '/' is escaped; libcurl decodes the path again and
// refuses a line break in it, so no text can smuggle a second command onto the connection.
bool EscapedInPath(unsigned char c) {
    return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
             c == '-' || c == '.' || c == '_' || c == '~' || c == '/');
}

}  // namespace

FtpHandle::FtpHandle(InternetSession& session, std::string host, int port, bool passive,
                     std::string user, std::string password)
    : m_session(&session),
      m_host(std::move(host)),
      m_port(port),
      m_passive(passive),
      m_user(std::move(user)),
      m_password(std::move(password)) {
    CreateTransferHandles(m_multi, m_easy);
    curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "ftp");
    // Paths go to the server whole: no walk of CWD commands, and they mean the same
    // whatever directory the login left the connection in.
    curl_easy_setopt(m_easy, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    if (m_passive) {
        curl_easy_setopt(m_easy, CURLOPT_FTPPORT, nullptr);
        curl_easy_setopt(m_easy, CURLOPT_FTP_USE_EPSV, 1L);
        // The data connection goes to the control connection's peer, whatever address a
        // PASV answer names.
        curl_easy_setopt(m_easy, CURLOPT_FTP_SKIP_PASV_IP, 1L);
    } else {
        curl_easy_setopt(m_easy, CURLOPT_FTPPORT, "-");
        curl_easy_setopt(m_easy, CURLOPT_FTP_USE_EPRT, 1L);
    }
    if (!m_user.empty()) {
        curl_easy_setopt(m_easy, CURLOPT_USERNAME, m_user.c_str());
        curl_easy_setopt(m_easy, CURLOPT_PASSWORD, m_password.c_str());
    }
    m_session->ApplyProxy(m_easy);
    m_session->WatchAbandon(m_easy);

    curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &FtpHandle::OnWrite);
    curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_HEADERFUNCTION, &FtpHandle::OnHeader);
    curl_easy_setopt(m_easy, CURLOPT_HEADERDATA, this);
    SetSocketHooks(m_easy, this,
                   {&FtpHandle::OnResolverStart, &FtpHandle::OnOpenSocket,
                    &FtpHandle::OnCloseSocket, &FtpHandle::OnPrerequest});

    m_session->m_ftpHandles.push_back(this);
}

// Close runs while m_session is still set, so status reports from closing sockets reach the
// session. After SessionClosed the pointer is null and the session is not called.
FtpHandle::~FtpHandle() {
    Close();
    if (m_session) m_session->ForgetFtp(this);
}

std::string FtpHandle::ServerName() const {
    const bool v6 = m_host.find(':') != std::string::npos;
    std::string name = v6 ? "[" + m_host + "]" : m_host;
    if (m_port != kDefaultFtpPort) name += ":" + std::to_string(m_port);
    return name;
}

// The closing '/' decides what libcurl does with the URL: with it the path is a directory to list,
// without it a file. "pub/x" and "/pub/x/" both end up as "%2Fpub/x" for a file and "%2Fpub/x/"
// for a directory.
std::string FtpHandle::UrlOf(const std::string& path, bool directory) const {
    const bool v6 = m_host.find(':') != std::string::npos;
    std::string url = "ftp://";
    url += v6 ? "[" + m_host + "]" : m_host;
    url += ":" + std::to_string(m_port) + "/";
    std::string absolute = path.empty() || path.front() != '/' ? "/" + path : path;
    if (directory && absolute.back() != '/') absolute += '/';
    if (!directory) {
        while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
    }
    // "%2F" first: the path counts from the server's root, not from the login directory.
    return url + "%2F" + PercentEscape(absolute.substr(1), EscapedInPath);
}

void FtpHandle::Start(Operation operation, const std::string& path, std::uintptr_t context,
                      bool ascii) {
    Stop();
    if (!IsOpen()) throw InternetException(kErrorInternetIncorrectHandleState, "closed");
    m_context = context;
    const InternetSession::ConnectRules rules = m_session->GetConnectRules();
    const std::string url = operation == Operation::Login
                                ? UrlOf("/", true)
                                : UrlOf(path, operation == Operation::List);
    curl_easy_setopt(m_easy, CURLOPT_URL, url.c_str());
    const bool noBody = operation == Operation::Login || operation == Operation::Probe;
    curl_easy_setopt(m_easy, CURLOPT_NOBODY, noBody ? 1L : 0L);
    curl_easy_setopt(m_easy, CURLOPT_FILETIME, operation == Operation::Probe ? 1L : 0L);
    curl_easy_setopt(m_easy, CURLOPT_TRANSFERTEXT, ascii ? 1L : 0L);
    // RETR goes out without a SIZE first: the look-up has asked already, and a server that
    // will not size a file may still send it.
    curl_easy_setopt(m_easy, CURLOPT_IGNORE_CONTENT_LENGTH,
                     operation == Operation::Retrieve ? 1L : 0L);
    curl_easy_setopt(m_easy, CURLOPT_CONNECTTIMEOUT_MS, rules.connectTimeoutMs);
    curl_easy_setopt(m_easy, CURLOPT_ACCEPTTIMEOUT_MS, rules.connectTimeoutMs);
    curl_easy_setopt(m_easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, rules.lowSpeedSeconds);
    const TransferLimits& limits = m_session->GetTransferLimits();
    curl_easy_setopt(m_easy, CURLOPT_LOW_SPEED_LIMIT, limits.LowSpeedLimit());
    curl_easy_setopt(m_easy, CURLOPT_LOW_SPEED_TIME, rules.lowSpeedSeconds);
    curl_easy_setopt(m_easy, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    m_maxBodyBytes = limits.maxBodyBytes;
    m_bodyBytes = 0;

    m_attempt = 0;
    m_done = false;
    m_result = CURLE_OK;
    m_gotData = false;
    m_block.clear();
    m_paused = false;
    m_fileTime = -1;
    m_length = -1;
    m_awaitingReply = false;
    m_answered = false;
    m_target = ServerName() + (path.empty() || path.front() != '/' ? "/" + path : path);
    m_watch.Start(limits.minBytesPerSecond, rules.lowSpeedSeconds, SlowServerWatch::Clock::now());
    const CURLMcode added = curl_multi_add_handle(m_multi, m_easy);
    if (added != CURLM_OK) throw InternetException(InternetErrorFromMulti(added));
    m_added = true;
}

// Hands out a waiting block before it looks at the result, so data received ahead of a failure go
// out first and the call after them throws. Once the end or the failure has been told, m_added is
// false and further calls return false.
bool FtpHandle::Next(std::string& block) {
    if (!IsOpen()) throw InternetException(kErrorInternetIncorrectHandleState, "closed");
    if (!m_added) return false;
    if (m_block.empty()) Drive();
    if (!m_block.empty()) {
        block.swap(m_block);
        m_block.clear();
        return true;
    }
    const CURLcode result = m_result;
    Finish();
    if (result != CURLE_OK) {
        throw InternetException(InternetErrorFromCurl(result), curl_easy_strerror(result));
    }
    return false;
}

void FtpHandle::Drive() {
    while (m_block.empty() && !m_done) {
        if (m_paused) {
            m_paused = false;
            curl_easy_pause(m_easy, CURLPAUSE_CONT);
            if (!m_block.empty()) break;
        }
        int running = 0;
        if (curl_multi_perform(m_multi, &running) != CURLM_OK) {
            m_done = true;
            m_result = CURLE_OUT_OF_MEMORY;
            break;
        }
        CollectResult();
        WatchServer();
        if (!m_block.empty() || m_done || m_paused) continue;
        curl_multi_poll(m_multi, nullptr, 0, 200, nullptr);
    }
}

void FtpHandle::WatchServer() {
    if (const int status = m_watch.Check(SlowServerWatch::Clock::now())) Report(status, m_target);
}

void FtpHandle::CollectResult() {
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &queued)) {
        if (message->msg != CURLMSG_DONE || message->easy_handle != m_easy) continue;
        m_done = true;
        // Copied out at once: the message is no longer valid after RetryConnect takes the easy
        // handle out of the multi handle.
        m_result = message->data.result;
    }
    if (!m_done) return;
    if (m_result == CURLE_OK) {
        curl_off_t time = -1, length = -1;
        if (curl_easy_getinfo(m_easy, CURLINFO_FILETIME_T, &time) == CURLE_OK) m_fileTime = time;
        if (curl_easy_getinfo(m_easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
            m_length = length;
        // OnWrite reports this with the first data; a probe, a login or an empty file brings none,
        // so it is reported here.
        if (!m_gotData) Report(kStatusResponseReceived);
        Report(kStatusRequestComplete);
    } else if (!m_gotData && RetryConnect()) {
        // Drive goes on with the new attempt as if the failed one had not ended. After data have
        // arrived there is no retry, since the caller may already hold the first blocks.
        m_done = false;
    }
}

// Another attempt after a connect that failed or timed out, as the session's rules allow.
bool FtpHandle::RetryConnect() {
    curl_off_t connectTime = 0;
    const bool notConnected =
        m_result == CURLE_COULDNT_CONNECT ||
        (m_result == CURLE_OPERATION_TIMEDOUT &&
         curl_easy_getinfo(m_easy, CURLINFO_CONNECT_TIME_T, &connectTime) == CURLE_OK &&
         connectTime == 0);
    if (!notConnected || !m_session || m_session->Abandoned()) return false;
    const InternetSession::ConnectRules rules = m_session->GetConnectRules();
    if (++m_attempt >= rules.attempts) return false;
    Report(kStatusStateChange);
    curl_multi_remove_handle(m_multi, m_easy);
    m_added = false;
    m_session->SleepUnlessAbandoned(std::chrono::milliseconds(rules.delayMs));
    if (curl_multi_add_handle(m_multi, m_easy) != CURLM_OK) return false;
    m_added = true;
    return true;
}

// Takes the easy handle out of the multi handle; calling it with no operation running does no
// harm. m_fileTime, m_length and m_result stay, so a Probe can be read after Next has returned
// false.
void FtpHandle::Finish() {
    if (m_added) {
        // Only known while the handle is in its multi handle.
        curl_socket_t socket = CURL_SOCKET_BAD;
        if (curl_easy_getinfo(m_easy, CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK &&
            socket != CURL_SOCKET_BAD) {
            m_controlSocket = socket;
        }
        curl_multi_remove_handle(m_multi, m_easy);
    }
    m_added = false;
    m_block.clear();
    m_paused = false;
}

void FtpHandle::Stop() {
    Finish();
}

void FtpHandle::Close() {
    if (!m_easy) return;
    Finish();
    // No QUIT is waited for: connections are closed under ElementLock, and a server that
    // never answers must not hold every worker. The server sees the connection end.
    if (m_controlSocket != CURL_SOCKET_BAD) ::shutdown(m_controlSocket, SHUT_RDWR);
    // The control connection closes here, with this object still able to report it.
    curl_easy_cleanup(m_easy);
    curl_multi_cleanup(m_multi);
    m_easy = nullptr;
    m_multi = nullptr;
}

// Close comes first, so that its reports still reach the session; after that Report is silent and
// the destructor leaves the session alone.
void FtpHandle::SessionClosed() {
    Close();
    m_session = nullptr;
}

// Called from inside libcurl's C callbacks, which no exception may cross.
void FtpHandle::Report(int status, const std::string& info) noexcept {
    if (m_session) m_session->ReportStatus(m_context, status, info);
}

std::size_t FtpHandle::OnWrite(char* data, std::size_t size, std::size_t count, void* self) {
    auto* handle = static_cast<FtpHandle*>(self);
    const std::size_t length = size * count;
    if (!handle->m_block.empty()) {
        handle->m_paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    std::size_t taken = length;
    if (handle->m_maxBodyBytes > 0 && handle->m_bodyBytes + length > handle->m_maxBodyBytes)
        taken = static_cast<std::size_t>(handle->m_maxBodyBytes - handle->m_bodyBytes);
    try {
        handle->m_block.assign(data, taken);
    } catch (...) {
        return 0;
    }
    handle->m_bodyBytes += taken;
    handle->m_watch.Count(taken);
    // Taking less than offered ends the transfer; the bytes taken are still read.
    if (taken < length) return taken;
    if (!handle->m_gotData) {
        handle->m_gotData = true;
        handle->Report(kStatusResponseReceived);
    }
    return length;
}

std::size_t FtpHandle::OnHeader(char*, std::size_t size, std::size_t count, void* self) {
    auto* handle = static_cast<FtpHandle*>(self);
    handle->m_watch.Count(size * count);
    // The first reply after the request went out: the server has it.
    if (handle->m_awaitingReply && !handle->m_answered) {
        handle->m_answered = true;
        handle->Report(kStatusRequestSent);
        handle->Report(kStatusReceivingResponse);
    }
    return size * count;
}

int FtpHandle::OnResolverStart(void*, void*, void* self) {
    auto* handle = static_cast<FtpHandle*>(self);
    handle->m_sockets.ResolverStarted(handle->Reporter(),
                                      [handle]() -> const std::string& { return handle->m_host; });
    return 0;
}

curl_socket_t FtpHandle::OnOpenSocket(void* self, curlsocktype, curl_sockaddr* address) {
    auto* handle = static_cast<FtpHandle*>(self);
    return handle->m_sockets.OpenSocket(handle->Reporter(), address);
}

int FtpHandle::OnCloseSocket(void* self, curl_socket_t socket) {
    auto* handle = static_cast<FtpHandle*>(self);
    // The system may give the same number to another socket, which Close would then shut down.
    if (socket == handle->m_controlSocket) handle->m_controlSocket = CURL_SOCKET_BAD;
    return SocketStatus::CloseSocket(handle->Reporter(), socket);
}

int FtpHandle::OnPrerequest(void* self, char*, char*, int, int) {
    auto* handle = static_cast<FtpHandle*>(self);
    handle->m_sockets.BeforeRequest(handle->Reporter());
    handle->m_awaitingReply = true;
    return CURL_PREREQFUNC_OK;
}
