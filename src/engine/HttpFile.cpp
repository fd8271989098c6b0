// SPDX-License-Identifier: MIT
#include "engine/HttpFile.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "base/AsciiText.h"
#include "engine/Clock.h"
#include "engine/HttpConnection.h"
#include "engine/HttpDate.h"
#include "engine/InternetErrors.h"
#include "engine/InternetSession.h"
#include "engine/PercentEscape.h"
#include "engine/StatusText.h"

namespace {

// What a request left unread on close is read away so its connection can serve the next.
constexpr std::size_t kDrainLimit = 65536;

using ascii::Lower;
using ascii::Trim;

// Lower case makes names comparable: "Content-Type: x" gives "content-type". A line without a
// colon gives an empty name, which AddRequestHeaders refuses.
std::string HeaderName(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return {};
    return Lower(Trim(line.substr(0, colon)));
}

// Bytes that may not stand in a request line are sent percent-encoded.
bool EscapedInRequestLine(unsigned char c) {
    // '%' is not listed, so escapes already present in the object stay as they are.
    return c <= ' ' || c >= 0x7f || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' ||
           c == '`' || c == '{' || c == '|' || c == '}';
}

// 304 is absent because it is a final answer, not a redirect. OnHeader and SendRequest must agree
// on this list.
bool IsFollowedRedirect(int status) {
    return status == 300 || status == 301 || status == 302 || status == 303 || status == 307 ||
           status == 308;
}

}  // namespace

HttpFile::HttpFile(HttpConnection& connection, std::string verb, std::string object,
                   std::uintptr_t context, std::string referrer, std::string accept, bool http10)
    : m_connection(&connection),
      m_verb(std::move(verb)),
      m_object(std::move(object)),
      m_context(context),
      m_referrer(std::move(referrer)),
      m_accept(std::move(accept)),
      m_http10(http10) {}

HttpFile::~HttpFile() {
    Close();
}

// Works only before SendRequest. When a header of the same name exists, the replace flag
// overwrites the first one and the add flag appends another; with neither, the old line stays and
// the call still returns true.
bool HttpFile::AddRequestHeaders(const std::string& header, std::uint32_t flags) {
    if (m_sent || !m_connection) return false;
    std::string line(Trim(header));
    const std::string name = HeaderName(line);
    // A line break left inside after trimming would start a second header line in the request.
    if (name.empty() || line.find_first_of("\r\n") != std::string::npos) return false;
    auto same = std::find_if(m_headers.begin(), m_headers.end(),
                             [&](const std::string& old) { return HeaderName(old) == name; });
    if (same != m_headers.end()) {
        if (flags & kAddReqFlagReplace) {
            *same = std::move(line);
            return true;
        }
        if (!(flags & kAddReqFlagAdd)) return true;
    }
    m_headers.push_back(std::move(line));
    return true;
}

void HttpFile::Configure() {
    CURL* easy = m_connection->m_easy;
    const InternetSession::ConnectRules rules = m_connection->m_session->GetConnectRules();

    curl_slist_free_all(m_headerList);
    m_headerList = nullptr;
    // libcurl sends "Accept: */*" unless told otherwise; the request carries only our lines.
    std::vector<std::string> lines;
    lines.push_back(m_accept.empty() ? "Accept:" : "Accept: " + m_accept);
    lines.insert(lines.end(), m_headers.begin(), m_headers.end());
    if (m_connection->m_limits.askCompressed &&
        std::none_of(m_headers.begin(), m_headers.end(),
                     [](const std::string& line) { return HeaderName(line) == "accept-encoding"; }))
        lines.push_back("Accept-Encoding: " + ContentDecoder::AcceptedEncodings());
    for (const std::string& line : lines) {
        curl_slist* grown = curl_slist_append(m_headerList, line.c_str());
        if (!grown) throw InternetException(kErrorInternetInternal, "out of memory");
        m_headerList = grown;
    }

    const std::string url = m_connection->BaseUrl() + PercentEscape(m_object, EscapedInRequestLine);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    m_connection->ApplyCredentials();
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, m_headerList);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION,
                     m_http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(easy, CURLOPT_REFERER, m_referrer.empty() ? nullptr : m_referrer.c_str());
    if (m_verb == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, nullptr);
    } else if (m_verb == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, nullptr);
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, m_verb.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, rules.connectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, m_connection->m_limits.LowSpeedLimit());
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, rules.lowSpeedSeconds);
    // Whole seconds, like the speed window: a time-out of a few units of 30 ms would give up
    // a server that only takes a moment to start its answer.
    m_headerTimeoutMs = rules.lowSpeedSeconds * 1000;
    // The low-speed rule alone lets a server that sends a byte a second hold the worker for
    // ever; the total time ends such a transfer.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, m_connection->m_limits.totalTimeoutMs);
    // Bodies come as sent: the decoding here sees whether a compressed one is whole.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, nullptr);
    curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpFile::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpFile::OnWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
}

void HttpFile::ResetAnswer() {
    m_done = false;
    m_result = CURLE_OK;
    m_inHeaders = false;
    m_headersDone = false;
    m_sawResponse = false;
    m_otherProtocol = false;
    ForgetHeaders();
    m_authAnswers = 0;
    m_decoder.reset();
    m_decodeFailed = false;
    m_wireBytes = 0;
    m_bodyBytes = 0;
    m_cut = false;
    m_block.clear();
    m_blockPos = 0;
    m_paused = false;
    m_requestOut = false;
    m_watch.Start(m_connection->m_limits.minBytesPerSecond,
                  m_connection->m_session->GetConnectRules().lowSpeedSeconds,
                  SlowServerWatch::Clock::now());
}

void HttpFile::ForgetHeaders() {
    m_status = 0;
    m_hasLocation = false;
    m_hasLastModified = false;
    m_lastModifiedText.clear();
    m_etag.clear();
    m_hasLength = false;
    m_chunked = false;
    m_challenged = false;
    m_contentType.clear();
    m_contentEncoding.clear();
    m_retryAfter.clear();
    m_robotsTag.clear();
}

void HttpFile::SendRequest() {
    if (!m_connection || !m_connection->m_easy || !m_connection->m_session || m_sent) {
        throw InternetException(kErrorInternetIncorrectHandleState, "request not open");
    }
    m_sent = true;
    Configure();
    ResetAnswer();
    const CURLMcode added = curl_multi_add_handle(m_connection->m_multi, m_connection->m_easy);
    if (added != CURLM_OK) throw InternetException(InternetErrorFromMulti(added));
    m_added = true;
    Drive([this] { return m_headersDone; });
    if (!m_headersDone && m_sawResponse && IsFollowedRedirect(m_status) &&
        (m_result == CURLE_UNSUPPORTED_PROTOCOL || m_result == CURLE_TOO_MANY_REDIRECTS ||
         m_result == CURLE_URL_MALFORMAT)) {
        // A redirect the layer may not follow: the caller gets the redirect itself.
        m_headersDone = true;
        m_result = CURLE_OK;
    }
    if (!m_headersDone) {
        if (m_result == CURLE_OK && m_otherProtocol) {
            m_headersDone = true;  // a redirect to ftp that brought an empty file
        } else if (m_result == CURLE_OK && m_sawResponse) {
            m_headersDone = true;
        } else {
            const CURLcode result = m_result == CURLE_OK ? CURLE_GOT_NOTHING : m_result;
            throw InternetException(InternetErrorFromCurl(result), curl_easy_strerror(result));
        }
    }
    if (m_otherProtocol) {
        m_status = 200;
        m_hasLastModified = false;
        m_lastModifiedText.clear();
        m_etag.clear();
        m_hasLength = false;
    }
}

template <typename Done>
void HttpFile::Drive(Done done) {
    CURLM* multi = m_connection->m_multi;
    while (!done() && !m_done) {
        if (m_paused) {
            // Only a block waiting to be read pauses the transfer; none waits now.
            m_paused = false;
            curl_easy_pause(m_connection->m_easy, CURLPAUSE_CONT);
            if (done()) break;
        }
        int running = 0;
        const CURLMcode performed = curl_multi_perform(multi, &running);
        if (performed != CURLM_OK) {
            m_done = true;
            m_result = CURLE_OUT_OF_MEMORY;
            break;
        }
        CollectResult();
        const auto now = SlowServerWatch::Clock::now();
        if (!m_done && HeaderPhaseExpired(now)) {
            m_done = true;
            m_result = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        WatchServer(now);
        if (done() || m_done || m_paused) continue;
        curl_multi_poll(multi, nullptr, 0, 200, nullptr);
    }
}

// Called as each request of the transfer goes out, a redirected one included.
void HttpFile::RequestGoingOut() {
    m_requestOut = true;
    m_sentAt = SlowServerWatch::Clock::now();
}

bool HttpFile::HeaderPhaseExpired(SlowServerWatch::Clock::time_point now) const {
    return !m_headersDone && m_requestOut && m_headerTimeoutMs > 0 &&
           now - m_sentAt > std::chrono::milliseconds(m_headerTimeoutMs);
}

void HttpFile::WatchServer(SlowServerWatch::Clock::time_point now) {
    if (const int status = m_watch.Check(now)) {
        m_connection->Report(status, m_connection->m_server + m_object);
    }
}

// Picks up the end of the transfer. If RetryConnect starts another attempt, m_done is cleared and
// Drive carries on as if nothing had ended.
void HttpFile::CollectResult() {
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(m_connection->m_multi, &queued)) {
        if (message->msg != CURLMSG_DONE || message->easy_handle != m_connection->m_easy) continue;
        m_done = true;
        // Copied now, because the message is no longer valid once RetryConnect removes the handle.
        m_result = message->data.result;
    }
    if (!m_done) return;
    if (m_result == CURLE_OK) {
        m_connection->Report(kStatusRequestComplete);
    } else if (!m_sawResponse && RetryConnect()) {
        m_done = false;
    }
}

// Another attempt after a connect that failed or timed out, as the session's rules allow.
bool HttpFile::RetryConnect() {
    long connectTime = 0;
    const bool notConnected = m_result == CURLE_COULDNT_CONNECT ||
                              (m_result == CURLE_OPERATION_TIMEDOUT &&
                               curl_easy_getinfo(m_connection->m_easy, CURLINFO_CONNECT_TIME_T,
                                                 &connectTime) == CURLE_OK &&
                               connectTime == 0);
    if (!notConnected || m_connection->m_session->Abandoned()) return false;
    const InternetSession::ConnectRules rules = m_connection->m_session->GetConnectRules();
    if (++m_attempt >= rules.attempts) return false;
    m_connection->Report(kStatusStateChange);
    curl_multi_remove_handle(m_connection->m_multi, m_connection->m_easy);
    m_added = false;
    m_connection->m_session->SleepUnlessAbandoned(std::chrono::milliseconds(rules.delayMs));
    ResetAnswer();
    if (curl_multi_add_handle(m_connection->m_multi, m_connection->m_easy) != CURLM_OK) {
        return false;
    }
    m_added = true;
    return true;
}

bool HttpFile::QueryInfoLastModified(std::int64_t& time) const {
    if (!m_hasLastModified) return false;
    time = m_lastModified;
    return true;
}

bool HttpFile::QueryInfoContentLength(std::uint32_t& length) const {
    // A length beyond 32 bits is reported as unknown, because cutting it would mislead: 4294967296
    // would become 0.
    if (!m_hasLength || m_length > 0xffffffffULL) return false;
    length = static_cast<std::uint32_t>(m_length);
    return true;
}

std::optional<std::uint64_t> HttpFile::BodyLength() const {
    // A chunked body ends with its last chunk; a length sent beside it means nothing.
    if (!m_hasLength || m_chunked || ContentDecoder::For(m_contentEncoding)) return std::nullopt;
    return m_length;
}

long HttpFile::RedirectCount() const {
    long count = 0;
    if (m_connection && m_connection->m_easy)
        curl_easy_getinfo(m_connection->m_easy, CURLINFO_REDIRECT_COUNT, &count);
    return count;
}

std::string HttpFile::EffectiveUrl() const {
    char* url = nullptr;
    if (!m_connection || !m_connection->m_easy ||
        curl_easy_getinfo(m_connection->m_easy, CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK || !url)
        return {};
    return url;
}

int HttpFile::Read(char* buffer, int count) {
    if (!m_connection || !m_sent) {
        throw InternetException(kErrorInternetIncorrectHandleState, "request not sent");
    }
    // A read fills the whole buffer unless the answer ends: callers count one block per read.
    int filled = 0;
    while (filled < count) {
        if (m_blockPos == m_block.size()) {
            m_block.clear();
            m_blockPos = 0;
            Drive([this] { return !m_block.empty(); });
            if (m_block.empty()) {
                // A compressed body that ends before its stream does was cut short.
                if (m_result == CURLE_OK && m_decoder && !m_decoder->Finished()) {
                    m_result = CURLE_PARTIAL_FILE;
                    m_decodeFailed = true;
                }
                // A failure after some bytes is reported by the next read.
                if (m_result != CURLE_OK && filled == 0) {
                    if (m_cut) {
                        throw InternetException(kErrorInternetConnectionAborted,
                                                "answer larger than the size limit");
                    }
                    if (m_decodeFailed) {
                        throw InternetException(kErrorInternetConnectionAborted,
                                                "compressed answer damaged or cut short");
                    }
                    throw InternetException(InternetErrorFromCurl(m_result),
                                            curl_easy_strerror(m_result));
                }
                break;
            }
        }
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count - filled),
                                                    m_block.size() - m_blockPos);
        std::memcpy(buffer + filled, m_block.data() + m_blockPos, n);
        m_blockPos += n;
        filled += static_cast<int>(n);
    }
    return filled;
}

// Reads and discards the rest of the answer. Errors are swallowed, because the request is being
// closed and nobody waits for its data.
void HttpFile::Drain() {
    char scratch[4096];
    std::size_t total = 0;
    try {
        // Checked before each read, so the total may pass the limit by one buffer: after 16 full
        // reads it is exactly 65536, and a 17th still runs.
        while (total <= kDrainLimit) {
            const int n = Read(scratch, sizeof scratch);
            if (n == 0) return;
            total += static_cast<std::size_t>(n);
        }
    } catch (const InternetException&) {
    }
}

// Takes the request off the shared easy handle and lets go of the connection. Later calls, such as
// the destructor's, return at once because m_connection is null.
void HttpFile::Close(bool drainRest) {
    if (!m_connection) return;
    // Removing an unfinished transfer makes libcurl drop its TCP connection, so a short rest is
    // read first to keep it usable. Before the headers are in, there is nothing worth draining.
    if (drainRest && m_added && !m_done && m_headersDone) Drain();
    // Reported before Detach, while StatusContext still yields this request's context.
    m_connection->Report(kStatusHandleClosing);
    if (m_added) curl_multi_remove_handle(m_connection->m_multi, m_connection->m_easy);
    m_added = false;
    // The easy handle outlives this request; it must not point back here.
    curl_easy_setopt(m_connection->m_easy, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(m_connection->m_easy, CURLOPT_HEADERDATA, nullptr);
    curl_easy_setopt(m_connection->m_easy, CURLOPT_WRITEDATA, nullptr);
    // Freed only now that the easy handle no longer refers to the list.
    curl_slist_free_all(m_headerList);
    m_headerList = nullptr;
    m_connection->Detach(this);
    m_connection = nullptr;
}

std::size_t HttpFile::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto* file = static_cast<HttpFile*>(self);
    const std::size_t length = size * count;
    if (!file) return length;
    file->m_watch.Count(length);
    try {
        const std::string_view line = Trim(std::string_view(data, length));
        if (line.substr(0, 5) == "HTTP/") {
            file->m_inHeaders = true;
            file->m_otherProtocol = false;
            file->m_sawResponse = true;
            file->ForgetHeaders();
            const std::size_t blank = line.find(' ');
            if (blank != std::string_view::npos) {
                for (std::size_t i = blank + 1; i < line.size() && i < blank + 4; ++i) {
                    if (line[i] < '0' || line[i] > '9') break;
                    file->m_status = file->m_status * 10 + (line[i] - '0');
                }
            }
            file->m_connection->Report(kStatusRequestSent);
            file->m_connection->Report(kStatusReceivingResponse);
        } else if (!file->m_inHeaders) {
            file->m_otherProtocol = true;  // the reply lines of an ftp server
        } else if (line.empty()) {
            file->m_inHeaders = false;
            file->m_connection->Report(kStatusResponseReceived);
            if (file->m_status >= 100 && file->m_status < 200) {
                // An interim answer: the real one follows.
            } else if (IsFollowedRedirect(file->m_status) && file->m_hasLocation) {
                file->m_connection->Report(kStatusRedirect);
            } else if (file->m_status == 401 && file->m_challenged &&
                       file->m_connection->m_hasCredentials && file->m_authAnswers++ == 0) {
                // libcurl answers the challenge with the credentials in a second request of
                // the same transfer; that answer is the final one.
            } else {
                file->m_headersDone = true;
            }
        } else {
            const std::string name = HeaderName(line);
            const std::string_view value = Trim(line.substr(line.find(':') + 1));
            if (name == "location") {
                file->m_hasLocation = !value.empty();
            } else if (name == "last-modified") {
                file->m_hasLastModified = ParseHttpDate(value, file->m_lastModified);
                file->m_lastModifiedText = value;
            } else if (name == "content-encoding") {
                file->m_contentEncoding = value;
            } else if (name == "etag") {
                file->m_etag = value;
            } else if (name == "www-authenticate") {
                file->m_challenged = true;
            } else if (name == "content-type") {
                file->m_contentType = Lower(Trim(value.substr(0, value.find(';'))));
            } else if (name == "retry-after") {
                file->m_retryAfter = std::string(value);
            } else if (name == "x-robots-tag") {
                if (!file->m_robotsTag.empty()) file->m_robotsTag += ", ";
                file->m_robotsTag += value;
            } else if (name == "transfer-encoding") {
                file->m_chunked = Lower(value).find("chunked") != std::string::npos;
            } else if (name == "content-length") {
                std::uint64_t declared = 0;
                bool valid = !value.empty() && value.size() <= 19;
                for (char c : value) {
                    if (c < '0' || c > '9') valid = false;
                    if (valid) declared = declared * 10 + static_cast<std::uint64_t>(c - '0');
                }
                file->m_hasLength = valid;
                file->m_length = declared;
            }
        }
    } catch (...) {
        return 0;  // fails the transfer rather than letting an exception into libcurl
    }
    return length;
}

std::size_t HttpFile::OnWrite(char* data, std::size_t size, std::size_t count, void* self) {
    auto* file = static_cast<HttpFile*>(self);
    const std::size_t length = size * count;
    if (!file) return length;
    if (file->m_blockPos < file->m_block.size()) {
        file->m_paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    try {
        if (file->m_wireBytes == 0 && !file->m_otherProtocol)
            file->m_decoder = ContentDecoder::For(file->m_contentEncoding);
        if (file->m_decoder) {
            file->m_block.clear();
            if (!file->m_decoder->Feed(data, length, file->m_block)) {
                file->m_decodeFailed = true;
                return 0;  // fails the transfer: the body is damaged
            }
        } else {
            file->m_block.assign(data, length);
        }
    } catch (...) {
        return 0;
    }
    file->m_wireBytes += length;
    file->m_watch.Count(length);
    // The size limit holds for what is stored: a small compressed body may decode to a
    // huge one.
    const std::uint64_t limit = file->m_connection->m_limits.maxBodyBytes;
    std::size_t taken = length;
    if (limit > 0 && file->m_bodyBytes + file->m_block.size() > limit) {
        file->m_block.resize(static_cast<std::size_t>(limit - file->m_bodyBytes));
        file->m_cut = true;
        taken = 0;
    }
    file->m_bodyBytes += file->m_block.size();
    file->m_blockPos = 0;
    file->m_headersDone = true;
    // Taking less than offered ends the transfer; the bytes taken are still read.
    return taken;
}
