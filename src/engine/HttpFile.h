// SPDX-License-Identifier: MIT
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ContentDecoder.h"
#include "engine/InternetConstants.h"
#include "engine/SlowServerWatch.h"

class HttpConnection;

// One request on an HttpConnection and the streamed answer to it. The answer is never held
// whole: the transfer is paused while a received block waits to be read, so at most two of
// libcurl's receive blocks are buffered. Redirects (at most 10, to http, https and ftp
// addresses) are followed inside; the caller sees the final answer only. The connection's
// TransferLimits bound the time of the whole request and the body bytes it yields.
class HttpFile {
  public:
    ~HttpFile();
    HttpFile(const HttpFile&) = delete;
    HttpFile& operator=(const HttpFile&) = delete;

    // Adds one header line "Name: value" to the request before it is sent. With
    // kAddReqFlagAddIfNew a name already present keeps its first line. False for a line
    // without a name, with a line break in it, or after sending.
    bool AddRequestHeaders(const std::string& header, std::uint32_t flags = kAddReqFlagAddIfNew);
    // Sends the request and returns once the status line and headers of the final answer
    // are in. Throws InternetException on failure, also with a time-out when they have not
    // come within the session's connect time-out (in whole seconds, as the low-speed rule
    // counts it) of sending the request, whatever trickles in meanwhile (interim 1xx answers
    // included).
    void SendRequest();

    int QueryInfoStatusCode() const { return m_status; }
    // Last-Modified of the answer as seconds since 1970; false when it carries none.
    bool QueryInfoLastModified(std::int64_t& time) const;
    // Content-Length of the answer; false when it states none (or one beyond 4 bytes).
    bool QueryInfoContentLength(std::uint32_t& length) const;
    // The answer's ETag and Last-Modified values exactly as sent; "" for none.
    const std::string& ETag() const { return m_etag; }
    const std::string& LastModifiedText() const { return m_lastModifiedText; }
    // Media type of the answer's Content-Type in lower case, without parameters; "" for none.
    const std::string& ContentType() const { return m_contentType; }
    // The final answer's Retry-After value as sent; "" for none.
    const std::string& RetryAfter() const { return m_retryAfter; }
    // The final answer's X-Robots-Tag values, joined by ", "; "" for none.
    const std::string& RobotsTag() const { return m_robotsTag; }
    // The body length the final answer announced, whatever its size; none for a compressed
    // body, whose decoded length nothing announces.
    std::optional<std::uint64_t> BodyLength() const;
    // After sending: the redirects followed on the way to the final answer, and its address.
    long RedirectCount() const;
    std::string EffectiveUrl() const;
    // Body bytes as they came over the network, before any decoding.
    std::uint64_t WireBytes() const { return m_wireBytes; }

    // Up to count bytes of the answer's body: the number read, 0 at its end. Throws
    // InternetException when the transfer fails, after every byte received before.
    int Read(char* buffer, int count);
    // Ends the request. An answer not read to its end is first read away (up to 64 KiB) so
    // that the connection can serve the next request; with drainRest false it is dropped,
    // which closes the TCP connection without waiting on the network.
    void Close(bool drainRest = true);

  private:
    friend class HttpConnection;
    HttpFile(HttpConnection& connection, std::string verb, std::string object,
             std::uintptr_t context, std::string referrer, std::string accept, bool http10);
    void Detach();
    void Configure();
    void ResetAnswer();
    // Forgets what the headers of an answer said; each new status line starts them afresh.
    void ForgetHeaders();
    template <typename Done>
    void Drive(Done done);
    void CollectResult();
    bool RetryConnect();
    void Drain();
    void RequestGoingOut();
    bool HeaderPhaseExpired(SlowServerWatch::Clock::time_point now) const;
    void WatchServer(SlowServerWatch::Clock::time_point now);

    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnWrite(char* data, std::size_t size, std::size_t count, void* self);

    HttpConnection* m_connection;
    std::string m_verb;
    std::string m_object;
    std::uintptr_t m_context;
    std::string m_referrer;
    std::string m_accept;
    bool m_http10;
    std::vector<std::string> m_headers;
    curl_slist* m_headerList = nullptr;

    bool m_sent = false;   // SendRequest was called
    bool m_added = false;  // the easy handle is in the connection's multi handle
    bool m_done = false;   // libcurl finished the transfer (m_result tells how)
    CURLcode m_result = CURLE_OK;
    int m_attempt = 0;

    // The answer as the header callback sees it; a new status line starts over.
    bool m_inHeaders = false;
    bool m_headersDone = false;
    bool m_sawResponse = false;
    bool m_otherProtocol = false;  // a redirect led to ftp
    int m_status = 0;
    bool m_hasLocation = false;
    bool m_hasLastModified = false;
    std::int64_t m_lastModified = 0;
    std::string m_lastModifiedText;
    std::string m_etag;
    bool m_hasLength = false;
    std::uint64_t m_length = 0;
    bool m_chunked = false;
    bool m_challenged = false;  // the answer carries WWW-Authenticate
    int m_authAnswers = 0;      // 401 answers with a challenge in this transfer
    std::string m_contentType;
    std::string m_retryAfter;
    std::string m_robotsTag;

    std::string m_contentEncoding;
    std::unique_ptr<ContentDecoder> m_decoder;  // made at the first body byte of an encoded answer
    bool m_decodeFailed = false;
    std::uint64_t m_wireBytes = 0;
    std::uint64_t m_bodyBytes = 0;  // decoded body bytes taken
    bool m_cut = false;             // the body passed the connection's size limit

    std::string m_block;  // received body bytes not yet read
    std::size_t m_blockPos = 0;
    bool m_paused = false;

    long m_headerTimeoutMs = 0;
    bool m_requestOut = false;  // the request of the current hop has gone out at m_sentAt
    SlowServerWatch::Clock::time_point m_sentAt{};
    SlowServerWatch m_watch;
};
