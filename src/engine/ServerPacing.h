// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

// How hard one download presses each server: the workers busy on it at once ("MaxPerServer"),
// the time a server asked to be left alone (429 and 503 with or without Retry-After), and the
// spacing its robots.txt asks between requests (Crawl-delay). Servers are named by ServerKey.
// Every call may come from any worker; the lock inside is taken under ElementLock by the take,
// so nothing here may take ElementLock.
class ServerPacing {
  public:
    using Millis = std::chrono::milliseconds;

    // Forgets every server; maxPerServer 0 sets no cap.
    void Reset(int maxPerServer);
    int MaxPerServer() const { return m_maxPerServer; }

    // Whether a worker holding a place on held ("" for none) may take an element of server
    // now: the server is not backing off, and the worker holds its place or one is free.
    bool MayTake(const std::string& server, const std::string& held);
    // A place on server for the taking worker; Leave gives it back.
    void Enter(const std::string& server);
    void Leave(const std::string& server);
    int Busy(const std::string& server);

    // The server asked for wait: no request goes to it before that has passed.
    void BackOff(const std::string& server, Millis wait);
    // At least spacing between the starts of two requests to the server.
    void SetSpacing(const std::string& server, Millis spacing);
    // Waits (on the current clock, in slices that end early once abandon holds) until a
    // request to the server may start, and books that start for the spacing of the next one.
    void WaitTurn(const std::string& server, const std::atomic<bool>* abandon);

  private:
    struct Server {
        int busy = 0;
        Millis until{0};    // backing off until then
        Millis spacing{0};  // Crawl-delay
        Millis nextStart{0};
    };
    Server& Of(const std::string& server);

    std::mutex m_mutex;
    std::map<std::string, Server, std::less<>> m_servers;
    int m_maxPerServer = 0;
};

// "scheme://host:port" of an address, lower case: the unit that back-off, caps and robots.txt
// apply to. "" for an address without a host.
std::string ServerKey(std::string_view address);
// How long a Retry-After value asks for: delta-seconds or an HTTP-date (against now, seconds
// since 1970); negative when the value is neither.
long long RetryAfterSeconds(std::string_view value, long long now);
