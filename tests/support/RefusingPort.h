// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace testsupport {

// A port on 127.0.0.1 that is bound but never listens, for as long as the object lives:
// connecting to it is refused, and no other test can take it meanwhile.
class RefusingPort {
  public:
    RefusingPort() : RefusingPort(false) {}
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int port() const { return m_port; }
    std::string host() const { return "127.0.0.1:" + std::to_string(m_port); }
    std::string url(const std::string& path, const std::string& scheme = "http") const {
        return scheme + "://" + host() + path;
    }

  protected:
    explicit RefusingPort(bool listen);

  private:
    int m_fd = -1;
    int m_port = 0;
};

// A port on 127.0.0.1 that listens but never accepts: a connection to it is made by the
// system, and what is sent on it is never read nor answered.
class SilentPort : public RefusingPort {
  public:
    SilentPort() : RefusingPort(true) {}
};

}  // namespace testsupport
