// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "engine/InternetSession.h"

class DownloadEvents;

// A worker's session: turns every status report into a text for the status bar.
class MySession : public InternetSession {
  public:
    static constexpr std::size_t kMaxStatusText = 511;

    MySession(std::string agent, std::uintptr_t context, int accessType = kOpenTypePreconfig,
              const char* proxy = nullptr, const char* proxyBypass = nullptr,
              std::uint32_t flags = 0);
    ~MySession() override;

    void OnStatusCallback(std::uintptr_t context, int status, const void* info,
                          std::size_t length) override;

    DownloadEvents* m_pStatus = nullptr;    // receives SessionStatus; null: nothing sent
    DownloadEvents* m_pProgress = nullptr;  // receives ThreadWaiting for the worker
    std::string m_Address;                  // server and object path of the current request
    std::string m_Object;                   // object path of the request that opened the connection
    std::string m_StatusText;               // the last status text, at most 511 characters
};
