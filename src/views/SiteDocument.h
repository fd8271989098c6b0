// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "site/CVandorDoc.h"
#include "views/DocumentFrame.h"
#include "views/QueuedEvents.h"

class CChildFrame;
class FrameServices;

// One open site document with what the desktop adds to it: its title and file, the windows
// that show it, and the queued receiver its workers talk to. Lives on the user-interface
// thread; the last of its windows to close ends it.
class SiteDocument {
  public:
    using StatusSink = QueuedEvents::StatusSink;

    SiteDocument(FrameServices& frame, QString title, StatusSink status = {});
    // Abandons a running download's transfers and waits for the workers, which then leave at
    // once, before the elements go; events the workers still post are dropped.
    ~SiteDocument();
    SiteDocument(const SiteDocument&) = delete;
    SiteDocument& operator=(const SiteDocument&) = delete;

    CVandorDoc& Doc() { return m_doc; }
    DocumentFrame& Services() { return m_services; }
    QueuedEvents& Events() { return m_events; }

    const QString& Title() const { return m_title; }
    void SetTitle(const QString& title);
    const QString& PathName() const { return m_pathName; }
    // The file the document was read from or saved to; the title becomes its name.
    void SetPathName(const QString& path);

    const std::vector<CChildFrame*>& Frames() const { return m_frames; }
    void AddFrame(CChildFrame* frame);
    // May end the document when frame was its last window: nothing may touch it afterwards.
    void RemoveFrame(CChildFrame* frame);
    // Called when the last window has gone; the owner deletes the document.
    void SetOnLastFrameClosed(std::function<void(SiteDocument*)> handler);
    // Asked before the last window closes (a changed document asks whether to save it);
    // false keeps the window open.
    void SetCanCloseLastFrame(std::function<bool(SiteDocument*)> ask) {
        m_canCloseLast = std::move(ask);
    }
    bool CanCloseLastFrame() { return !m_canCloseLast || m_canCloseLast(this); }

    // The views of the first window receive the workers' events from now on, as download
    // control hands the first tree and progress view of the document to the workers.
    void AttachFirstViews();
    // Starts or stops the download with the first window's views as receivers.
    void OnSiteDownload();

    // The servers ("host:port") whose password question is open now, and those whose question
    // was cancelled and is not asked again while the document lives.
    struct PasswordQuestions {
        std::set<std::string> asking;
        std::set<std::string> declined;
    };
    PasswordQuestions& Questions() { return m_questions; }

    // Set while the document closes all its windows at once: they close without asking.
    bool IsClosing() const { return m_closing; }
    void SetClosing(bool closing) { m_closing = closing; }

  private:
    void UpdateFrameTitles();

    // Declared before the document: both must outlive the workers.
    DocumentFrame m_services;
    QueuedEvents m_events;
    CVandorDoc m_doc;
    QString m_title;
    QString m_pathName;
    std::vector<CChildFrame*> m_frames;
    std::function<void(SiteDocument*)> m_onLastFrameClosed;
    std::function<bool(SiteDocument*)> m_canCloseLast;
    bool m_closing = false;
    PasswordQuestions m_questions;
};
