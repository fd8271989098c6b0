// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

// A real nginx serving a folder on 127.0.0.1, started by the test as one process of its own
// (no master, no workers, so it reads what the test's user may read) with its configuration,
// logs and temporary files in a folder of its own. Available() is false when the machine has
// no nginx; the test then skips.
class NginxServer {
  public:
    struct Options {
        std::string ifModifiedSince = "exact";  // nginx's own default
        bool gzip = false;                      // gzip on for HTML and CSS
    };

    static bool Available();

    // root: the folder served; work: a folder for nginx's own files.
    NginxServer(const std::string& root, const std::string& work, Options options);
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    bool Running() const { return m_pid > 0; }
    const std::string& Error() const { return m_error; }
    std::string url(const std::string& path) const;

    struct Answer {
        std::string target;
        int status = 0;
        long bytes = 0;  // body bytes sent
    };
    // The answers so far, from the access log.
    std::vector<Answer> Answers() const;

  private:
    bool Start(const std::string& root, const Options& options);
    void Stop();

    std::string m_work;
    int m_port = 0;
    pid_t m_pid = -1;
    std::string m_error;
};

}  // namespace testsupport
