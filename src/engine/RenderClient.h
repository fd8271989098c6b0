// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

struct RenderMessage;

// One trawlix-render process for a download, shared by its workers: each worker hands it a
// stored page's live address and waits for what the page did. At most `pages` pages are in
// the renderer at once; further callers wait their turn. A renderer that dies (or stops
// answering) is started again once for each page it had; a page that loses its renderer a
// second time stops rendering for the whole download, and every later call returns at once.
class RenderClient {
  public:
    struct Options {
        std::string program;                   // the renderer; its path
        std::vector<std::string> args;         // after the program's name
        std::string workingFolder;             // the renderer's current directory
        std::vector<std::string> environment;  // "NAME=value" added to the renderer's
        int pages = 4;
        int seconds = 15;
        std::vector<std::string> headers;  // "Name: value", sent with every request
        // The download's cookies in the Netscape format, read before each page so that the
        // renderer has every cookie the workers have by then; none when empty.
        std::function<std::string()> cookies;
        // Beyond a page's time cap, the renderer's own cut and its answer may take this long;
        // a renderer that has not answered by then is taken for hung.
        std::chrono::milliseconds answerGrace{15000};
    };

    struct Found {
        std::string kind;  // request, link or route
        std::string address;
    };

    struct Result {
        bool rendered = false;  // the renderer answered for the page
        bool cut = false;       // it never went quiet and was cut at the time cap
        bool failed = false;    // it answered that the page could not be rendered
        std::vector<Found> found;
        std::optional<std::string> document;  // mode 2: the serialised document
    };

    explicit RenderClient(Options options);
    // Asks the renderer to quit, and ends it when it does not do so at once.
    ~RenderClient();
    RenderClient(const RenderClient&) = delete;
    RenderClient& operator=(const RenderClient&) = delete;

    // Called on a worker's thread; blocks until the page is rendered, cut or given up (at
    // most a little more than the time cap per attempt). mode 1 or 2.
    Result Render(const std::string& address, int mode);

    // Every waiting and later call returns at once with nothing rendered: the download is
    // going away.
    void Cancel();

    // Pages in the renderer now, for the status line.
    int Rendering() const { return m_rendering.load(); }
    // Set once rendering has stopped for the download: the message saying why, else "".
    std::string StopMessage() const;
    // The pid of the renderer now running, -1 when none.
    pid_t RendererPid() const;

  private:
    struct Page {
        Result result;
        bool done = false;
        bool lost = false;     // its renderer died before answering
        bool retried = false;  // it is the page's second and last attempt
        std::string address;
    };

    bool EnsureRunning(std::unique_lock<std::mutex>& lock);
    void ReadLoop(int fd, std::uint64_t generation);
    void Take(RenderMessage&& message, std::uint64_t generation);
    void LoseRenderer(std::uint64_t generation);
    void StopRendering(const std::string& message);
    bool Send(const std::string& line);
    void SendCookies(const std::string& netscape);

    const Options m_options;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    pid_t m_pid = -1;
    int m_fd = -1;                   // our end of the renderer's socket
    std::uint64_t m_generation = 0;  // of the renderer now running; each start adds one
    bool m_ready = false;
    std::thread m_reader;
    std::vector<std::thread> m_finishedReaders;
    std::set<std::string> m_sentCookies;  // COOKIE lines the running renderer has
    std::map<std::uint32_t, std::shared_ptr<Page>> m_pages;
    std::uint32_t m_nextId = 1;
    int m_slots = 0;  // pages handed to the renderer
    std::string m_stopMessage;
    bool m_closed = false;  // cancelled, stopped or going away: no page is rendered any more
    bool Halted() const { return m_closed; }
    std::atomic<int> m_rendering{0};
};
