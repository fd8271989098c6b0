// SPDX-License-Identifier: MIT
// A server that cannot open data connections to the client, as one outside the client's NAT.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Globals.h"
#include "engine/MyParser.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

namespace {

// Fetches a file from a loopback FTP server that refuses EPRT and PORT but serves files through
// EPSV, to show that a failed active attempt is followed by a passive one. One thread accepts
// control connections and starts a session thread for each; the sessions log their commands under
// a mutex, and the test reads that log afterwards. EPSV opens the data listener that a later RETR
// accepts on, so the two must come in that order. The client has to hang up before the server is
// destroyed, because the destructor waits for the sessions.
int Listen() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, which lets the system pick a free one; PortOf reads it back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd, 8);
    return fd;
}

int PortOf(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// Loops because send may take only part of the text. MSG_NOSIGNAL turns a vanished peer into an
// error return instead of a SIGPIPE that would end the test process; the rest of the text is then
// dropped.
void Send(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

// Refuses EPRT and PORT; serves files passively. Each control connection on a thread of its own.
class PassiveOnlyServer {
  public:
    // The port is read from the listening socket, so m_listen must be declared before m_port. The
    // thread starts in the body, once the mutex and the session list it uses exist.
    explicit PassiveOnlyServer(std::map<std::string, std::string> files)
        : m_files(std::move(files)), m_listen(Listen()), m_port(PortOf(m_listen)) {
        m_accepter = std::thread([this] {
            for (;;) {
                const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                if (client < 0) return;
                std::lock_guard lock(m_mutex);
                m_sessions.emplace_back([this, client] { Serve(client); });
            }
        });
    }
    // The shutdown wakes the blocked accept, which fails and ends the accepting thread. The socket
    // is closed only after the join, so its number cannot be reused under that thread. With no one
    // left to add sessions, the list can be walked without the lock.
    ~PassiveOnlyServer() {
        ::shutdown(m_listen, SHUT_RDWR);
        m_accepter.join();
        ::close(m_listen);
        for (std::thread& session : m_sessions) session.join();
    }

    std::string url(const std::string& path) const {
        return "ftp://127.0.0.1:" + std::to_string(m_port) + path;
    }
    std::vector<std::string> Commands() const {
        std::lock_guard lock(m_mutex);
        return m_commands;
    }

  private:
    void Serve(int client) {
        Send(client, "220 ready\r\n");
        std::string pending;
        int data = -1;
        char buffer[512];
        for (;;) {
            // One read may bring half a command or several, so input gathers in pending and is
            // handled one complete line at a time.
            const std::size_t end = pending.find("\r\n");
            if (end == std::string::npos) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                pending.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 2);
            {
                // Held just for the append, so a session that blocks on the network never keeps
                // Commands waiting.
                std::lock_guard lock(m_mutex);
                m_commands.push_back(line);
            }
            const std::string verb = line.substr(0, line.find(' '));
            const std::string argument = line.find(' ') == std::string::npos
                                             ? std::string()
                                             : line.substr(line.find(' ') + 1);
            // Looked up for every command, though the result matters only where the argument is a
            // path. Keys must therefore be the full path as sent, such as /pub/a.txt.
            const auto file = m_files.find(argument);
            if (verb == "USER") {
                Send(client, "331 password\r\n");
            } else if (verb == "PASS") {
                Send(client, "230 in\r\n");
            } else if (verb == "PWD") {
                Send(client, "257 \"/\"\r\n");
            } else if (verb == "TYPE") {
                Send(client, "200 type\r\n");
            } else if (verb == "EPRT" || verb == "PORT") {
                Send(client, "500 no data connections to clients\r\n");
            } else if (verb == "MDTM") {
                Send(client, file == m_files.end() ? "550 no\r\n" : "213 20200601000000\r\n");
            } else if (verb == "SIZE") {
                Send(client, file == m_files.end()
                                 ? "550 no\r\n"
                                 : "213 " + std::to_string(file->second.size()) + "\r\n");
            } else if (verb == "REST") {
                Send(client, "350 rest\r\n");
            } else if (verb == "EPSV") {
                // A repeated EPSV replaces the earlier listener, which would otherwise stay open.
                if (data >= 0) ::close(data);
                data = Listen();
                Send(client, "229 passive (|||" + std::to_string(PortOf(data)) + "|)\r\n");
            } else if (verb == "RETR" && file != m_files.end() && data >= 0) {
                Send(client, "150 sending\r\n");
                // Blocks until the client connects; a client that connected early waits in the
                // listener's queue.
                const int connection = ::accept4(data, nullptr, nullptr, SOCK_CLOEXEC);
                Send(connection, file->second);
                ::close(connection);
                // The closed data connection is what marks the end of the file, so it comes before
                // this reply.
                Send(client, "226 sent\r\n");
            } else if (verb == "QUIT") {
                Send(client, "221 bye\r\n");
                break;
            } else {
                Send(client, "550 no\r\n");
            }
        }
        if (data >= 0) ::close(data);
        ::close(client);
    }

    std::map<std::string, std::string> m_files;
    int m_listen;
    int m_port;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_commands;
    std::vector<std::thread> m_sessions;
    std::thread m_accepter;
};

TEST(FtpNoActiveModeTest, FileStillComesThroughTheWholeAddress) {
    SessionTimeOut = 1000;
    SessionRetries = 1;
    testsupport::TempDir dir;
    std::atomic<std::int64_t> bytes{0};
    {
        PassiveOnlyServer server(std::map<std::string, std::string>{{"/pub/a.txt", "alpha"}});
        MyParser parser;
        parser.m_pBytes = &bytes;
        ASSERT_EQ(parser.OpenSession(), 1);
        parser.FtpGet(server.url("/pub/a.txt"), dir / "a.txt");
        parser.CloseAll();

        EXPECT_EQ(testsupport::ReadFile(dir / "a.txt"), "alpha");
        const std::vector<std::string> commands = server.Commands();
        // The worker's connection asked the server to connect back, and was refused.
        EXPECT_TRUE(std::any_of(commands.begin(), commands.end(), [](const std::string& c) {
            return c.rfind("EPRT ", 0) == 0 || c.rfind("PORT ", 0) == 0;
        }));
        EXPECT_NE(std::find(commands.begin(), commands.end(), "EPSV"), commands.end());
        EXPECT_EQ(std::count(commands.begin(), commands.end(), "USER anonymous"), 2);
        EXPECT_EQ(std::count(commands.begin(), commands.end(), "RETR /pub/a.txt"), 1);
    }
    EXPECT_EQ(bytes.load(), 5);
    SessionTimeOut = 0;
    SessionRetries = 0;
}

}  // namespace
