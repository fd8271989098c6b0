// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/RobotsTxt.h"

// The robots.txt of every server of one download, each fetched once, by the first worker that
// asks; the others wait for its answer. It also keeps the addresses refused by them, for the
// summary. Any worker may call; no call takes ElementLock.
class RobotsCache {
  public:
    // What asking a server for its /robots.txt gave: the status of the answer (0 when none
    // came) and its body, at most RobotsTxt::kMaxBytes of it.
    struct Answer {
        int status = 0;
        std::string body;
    };
    struct Entry {
        RobotsTxt robots;
        int status = 0;
        // For the user when the server's answer forbids everything: "" when it does not.
        std::string problem;
    };
    using Fetch = std::function<Answer()>;

    void Clear();
    // The entry of server (a ServerKey), fetched with fetch when nobody has asked yet. The
    // entry stays valid and unchanged until Clear. isNew is set for the caller that fetched.
    const Entry& Get(const std::string& server, const Fetch& fetch, bool* isNew = nullptr);
    // The entry when it is known already; null otherwise. Never fetches.
    const Entry* Known(const std::string& server);
    // How the answer to a robots.txt request applies (RFC 9309): 2xx its rules, 4xx
    // nothing forbidden, anything else (5xx, no answer) everything forbidden.
    static Entry EntryOf(const std::string& server, const Answer& answer);

    // Notes an address refused by robots.txt and the rule that refused it ("" for a server
    // that forbids everything); true the first time the address is noted.
    bool NoteRefused(const std::string& address, const std::string& rule);
    struct Refusal {
        std::string address;
        std::string rule;
    };
    std::vector<Refusal> Refused();
    // The problems of the servers asked, in the order they were found.
    std::vector<std::string> Problems();

  private:
    struct Slot {
        bool ready = false;
        Entry entry;
    };
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::map<std::string, std::unique_ptr<Slot>> m_servers;
    std::map<std::string, std::string> m_refused;
    std::vector<std::string> m_refusedOrder;
    std::vector<std::string> m_problems;
};
