// SPDX-License-Identifier: MIT
#include "support/NginxServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>

#include "support/TestFiles.h"
#include "support/WaitFor.h"

namespace testsupport {

namespace {

constexpr const char* kBinaries[] = {"/usr/sbin/nginx", "/usr/bin/nginx"};

std::string Binary() {
    for (const char* path : kBinaries)
        if (::access(path, X_OK) == 0) return path;
    return {};
}

int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

bool Serving(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool connected =
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

}  // namespace

bool NginxServer::Available() {
    return !Binary().empty();
}

NginxServer::NginxServer(const std::string& root, const std::string& work, Options options)
    : m_work(work) {
    for (int attempt = 0; attempt < 5 && !Start(root, options); ++attempt) {
    }
}

NginxServer::~NginxServer() {
    Stop();
}

bool NginxServer::Start(const std::string& root, const Options& options) {
    m_port = FreePort();
    std::ostringstream conf;
    conf << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
         << "pid " << m_work << "nginx.pid;\nerror_log " << m_work << "error.log warn;\n"
         << "events { worker_connections 256; }\n"
         << "http {\n"
         << "  types { text/html html; text/css css; image/gif gif; }\n"
         << "  default_type application/octet-stream;\n"
         << "  log_format answers '$uri $status $body_bytes_sent';\n"
         << "  access_log " << m_work << "access.log answers;\n"
         << "  if_modified_since " << options.ifModifiedSince << ";\n"
         << "  gzip " << (options.gzip ? "on" : "off") << ";\n"
         << "  gzip_types text/css;\n  gzip_min_length 20;\n"
         << "  client_body_temp_path " << m_work << "body;\n"
         << "  proxy_temp_path " << m_work << "proxy;\n"
         << "  fastcgi_temp_path " << m_work << "fastcgi;\n"
         << "  uwsgi_temp_path " << m_work << "uwsgi;\n"
         << "  scgi_temp_path " << m_work << "scgi;\n"
         << "  server { listen 127.0.0.1:" << m_port << "; root " << root << "; }\n"
         << "}\n";
    WriteFile(m_work + "nginx.conf", conf.str());
    const std::string binary = Binary();
    const std::string confPath = m_work + "nginx.conf";
    const std::string errorPath = m_work + "error.log";
    m_pid = ::fork();
    if (m_pid == 0) {
        ::execl(binary.c_str(), binary.c_str(), "-p", m_work.c_str(), "-e", errorPath.c_str(), "-c",
                confPath.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (m_pid < 0) return false;
    bool exited = false;
    const bool up = WaitFor(
        [&] {
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                exited = true;
                return true;
            }
            return Serving(m_port);
        },
        std::chrono::seconds(10));
    if (up && !exited) return true;
    if (!exited) Stop();
    m_pid = -1;
    m_error = ReadFile(errorPath);
    return false;
}

void NginxServer::Stop() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGQUIT);
    if (!WaitFor([&] { return ::waitpid(m_pid, nullptr, WNOHANG) == m_pid; },
                 std::chrono::seconds(10))) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    m_pid = -1;
}

std::string NginxServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<NginxServer::Answer> NginxServer::Answers() const {
    std::vector<Answer> answers;
    std::istringstream log(ReadFile(m_work + "access.log"));
    Answer answer;
    while (log >> answer.target >> answer.status >> answer.bytes) answers.push_back(answer);
    return answers;
}

}  // namespace testsupport
