// SPDX-License-Identifier: MIT
#include "engine/RenderClient.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "engine/RenderCookies.h"
#include "engine/RenderProtocol.h"

extern char** environ;

namespace {

using Kind = RenderMessage::Kind;

// A browser engine takes a few seconds to start on a loaded machine.
constexpr std::chrono::seconds kStartWait(60);
constexpr std::chrono::milliseconds kQuitWait(3000);

std::string LostTwiceMessage(const std::string& address) {
    return "Rendering stopped: the renderer ended twice while rendering " + address +
           "; the copy goes on without it";
}

void KillAndReap(pid_t pid) {
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

void EndProcess(pid_t pid, std::chrono::milliseconds wait) {
    if (pid <= 0) return;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t ended = ::waitpid(pid, nullptr, WNOHANG);
        if (ended == pid || (ended < 0 && errno != EINTR)) return;
        ::usleep(10000);
    }
    KillAndReap(pid);
}

}  // namespace

RenderClient::RenderClient(Options options) : m_options(std::move(options)) {}

RenderClient::~RenderClient() {
    pid_t pid = -1;
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        if (m_fd >= 0) {
            Send(render_protocol::FormatLine({.kind = Kind::Quit}));
            ::shutdown(m_fd, SHUT_RDWR);
        }
        m_fd = -1;
        pid = m_pid;
        m_pid = -1;
        // The reader's end of stream now belongs to no renderer.
        ++m_generation;
        m_changed.notify_all();
    }
    EndProcess(pid, kQuitWait);
    if (m_reader.joinable()) m_reader.join();
    for (std::thread& reader : m_finishedReaders) reader.join();
}

std::string RenderClient::StopMessage() const {
    std::lock_guard lock(m_mutex);
    return m_stopMessage;
}

pid_t RenderClient::RendererPid() const {
    std::lock_guard lock(m_mutex);
    return m_pid;
}

void RenderClient::Cancel() {
    std::lock_guard lock(m_mutex);
    m_closed = true;
    m_changed.notify_all();
}

bool RenderClient::Send(const std::string& line) {
    std::size_t sent = 0;
    while (sent < line.size()) {
        const ssize_t n = ::send(m_fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

void RenderClient::SendCookies(const std::string& netscape) {
    for (const RenderCookie& cookie : RenderCookiesOf(netscape)) {
        const std::string line = render_protocol::FormatLine(
            {.kind = Kind::Cookie, .word = cookie.address, .text = cookie.setCookie});
        if (!line.empty() && m_sentCookies.insert(line).second) Send(line);
    }
}

bool RenderClient::EnsureRunning(std::unique_lock<std::mutex>& lock) {
    if (Halted()) return false;
    if (m_pid > 0 && m_ready) return true;
    if (m_pid <= 0) {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
            StopRendering("Rendering stopped: no socket for the renderer: " +
                          std::string(std::strerror(errno)));
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
        posix_spawn_file_actions_adddup2(&actions, pair[1], 1);
        // The engine's own chatter would litter the front end's terminal.
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (!m_options.workingFolder.empty())
            posix_spawn_file_actions_addchdir_np(&actions, m_options.workingFolder.c_str());
        std::vector<std::string> args{m_options.program};
        args.insert(args.end(), m_options.args.begin(), m_options.args.end());
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<std::string> environment(m_options.environment);
        std::vector<char*> envp;
        for (std::string& entry : environment) envp.push_back(entry.data());
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const char* equals = std::strchr(*entry, '=');
            const std::size_t nameLength = equals ? equals - *entry + 1 : std::strlen(*entry);
            bool replaced = false;
            for (const std::string& own : environment)
                if (own.compare(0, nameLength, *entry, nameLength) == 0) replaced = true;
            if (!replaced) envp.push_back(*entry);
        }
        envp.push_back(nullptr);
        pid_t pid = -1;
        const int error = ::posix_spawn(&pid, m_options.program.c_str(), &actions, nullptr,
                                        argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(pair[1]);
        if (error != 0) {
            ::close(pair[0]);
            StopRendering("Rendering stopped: " + m_options.program +
                          " could not be started: " + std::strerror(error));
            return false;
        }
        m_pid = pid;
        m_fd = pair[0];
        m_ready = false;
        m_sentCookies.clear();
        const std::uint64_t generation = ++m_generation;
        if (m_reader.joinable()) m_finishedReaders.push_back(std::move(m_reader));
        m_reader = std::thread([this, fd = pair[0], generation] { ReadLoop(fd, generation); });
        for (const std::string& header : m_options.headers) {
            const std::string line =
                render_protocol::FormatLine({.kind = Kind::Header, .text = header});
            if (!line.empty()) Send(line);
        }
    }
    const std::uint64_t generation = m_generation;
    m_changed.wait_for(lock, kStartWait,
                       [&] { return m_ready || m_generation != generation || Halted(); });
    if (m_ready && m_generation == generation) return true;
    if (m_generation == generation) LoseRenderer(generation);
    return false;
}

RenderClient::Result RenderClient::Render(const std::string& address, int mode) {
    // Read before the lock: the store has a lock of its own, taken by every worker.
    const std::string cookies = m_options.cookies ? m_options.cookies() : std::string();
    std::unique_lock lock(m_mutex);
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_changed.wait(lock, [&] { return m_slots < m_options.pages || Halted(); });
        if (!EnsureRunning(lock)) {
            if (Halted()) return {};
            continue;
        }
        const std::uint32_t id = m_nextId++;
        const std::string line = render_protocol::FormatLine({.kind = Kind::Load,
                                                              .id = id,
                                                              .number = mode,
                                                              .seconds = m_options.seconds,
                                                              .text = address});
        // An address the protocol cannot carry is no page to render.
        if (line.empty()) return {};
        SendCookies(cookies);
        auto page = std::make_shared<Page>();
        page->retried = attempt > 0;
        page->address = address;
        m_pages[id] = page;
        ++m_slots;
        m_rendering.fetch_add(1);
        const std::uint64_t generation = m_generation;
        bool answered = false;
        if (Send(line)) {
            const auto deadline = std::chrono::steady_clock::now() +
                                  std::chrono::seconds(m_options.seconds) + m_options.answerGrace;
            answered = m_changed.wait_until(lock, deadline,
                                            [&] { return page->done || page->lost || Halted(); });
        }
        m_pages.erase(id);
        --m_slots;
        m_rendering.fetch_sub(1);
        m_changed.notify_all();
        if (page->done) return std::move(page->result);
        if (Halted()) return {};
        // No answer in time: the renderer hangs, and the pages it holds with it.
        if (!answered || !page->lost) LoseRenderer(generation);
    }
    StopRendering(LostTwiceMessage(address));
    return {};
}

void RenderClient::ReadLoop(int fd, std::uint64_t generation) {
    RenderStreamReader reader;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        reader.Add(std::string_view(buffer, static_cast<std::size_t>(n)),
                   [&](RenderMessage&& message) { Take(std::move(message), generation); });
        if (reader.Broken()) break;
    }
    std::lock_guard lock(m_mutex);
    LoseRenderer(generation);
    // Only now: until the renderer is given up, m_fd may still name this descriptor.
    ::close(fd);
}

void RenderClient::Take(RenderMessage&& message, std::uint64_t generation) {
    std::lock_guard lock(m_mutex);
    if (generation != m_generation) return;
    if (message.kind == Kind::Ready) {
        m_ready = true;
        m_changed.notify_all();
        return;
    }
    const auto found = m_pages.find(message.id);
    if (found == m_pages.end()) return;
    Page& page = *found->second;
    switch (message.kind) {
        case Kind::Found:
            page.result.found.push_back({std::move(message.word), std::move(message.text)});
            break;
        case Kind::Dom:
            page.result.document = std::move(message.text);
            break;
        case Kind::Done:
            page.result.rendered = true;
            page.result.cut = message.word == "cut";
            page.result.failed = message.word == "failed";
            page.done = true;
            m_changed.notify_all();
            break;
        default:
            break;
    }
}

void RenderClient::LoseRenderer(std::uint64_t generation) {
    if (generation != m_generation) return;
    ++m_generation;
    if (m_pid > 0) KillAndReap(m_pid);
    // The reader closes the descriptor; shutting it down ends its read.
    if (m_fd >= 0) ::shutdown(m_fd, SHUT_RDWR);
    m_fd = -1;
    m_pid = -1;
    m_ready = false;
    // A page lost for the second time ends rendering here, under the lock, so that no other
    // page in flight starts a third renderer before the stop is seen.
    for (auto& [id, page] : m_pages) {
        if (page->done) continue;
        page->lost = true;
        if (page->retried) StopRendering(LostTwiceMessage(page->address));
    }
    m_changed.notify_all();
}

void RenderClient::StopRendering(const std::string& message) {
    if (m_stopMessage.empty()) m_stopMessage = message;
    m_closed = true;
    m_changed.notify_all();
}
