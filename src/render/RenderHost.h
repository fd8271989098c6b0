// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <map>
#include <memory>
#include <string>

#include "RenderRules.h"
#include "engine/RenderProtocol.h"

class QWebEngineProfile;
class RenderPage;

// The renderer's side of the line protocol: reads the front end's lines from fd, runs each
// LOAD as a RenderPage in one off-the-record profile (nothing is kept on disk), and writes
// back what the page did. Ends the application at QUIT or at the end of its input.
class RenderHost : public QObject {
    Q_OBJECT

  public:
    RenderHost(int fd, RenderRules rules, int pages);
    ~RenderHost() override;

  private:
    void OnReadable();
    void Take(RenderMessage&& message);
    void Write(const std::string& bytes);
    void End();

    const int m_fd;
    RenderRules m_rules;
    const int m_pages;
    std::unique_ptr<QWebEngineProfile> m_profile;
    QSocketNotifier m_notifier;
    RenderStreamReader m_reader;
    std::map<std::uint32_t, std::unique_ptr<RenderPage>> m_running;
    bool m_ending = false;
};
