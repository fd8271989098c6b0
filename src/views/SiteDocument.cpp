// SPDX-License-Identifier: MIT
#include "views/SiteDocument.h"

#include <QFileInfo>
#include <algorithm>
#include <utility>

#include "views/CChildFrame.h"
#include "views/CPaneContainerView.h"

SiteDocument::SiteDocument(FrameServices& frame, QString title, StatusSink status)
    : m_services(frame),
      m_events(status ? std::move(status) : StatusSink([this](const std::string& text) {
          // The texts of workers leaving after the end do not hide how it went.
          if (m_doc.IsRunning()) m_services.SetMessage(text);
      })),
      m_doc(m_services, &m_events, &m_events, &m_events),
      m_title(std::move(title)) {}

SiteDocument::~SiteDocument() {
    // Runs while m_doc still exists; the members are then destroyed in reverse order, m_doc before
    // m_events.
    m_events.Detach();
}

void SiteDocument::SetTitle(const QString& title) {
    m_title = title;
    UpdateFrameTitles();
}

void SiteDocument::SetPathName(const QString& path) {
    m_pathName = path;
    SetTitle(QFileInfo(path).fileName());
}

void SiteDocument::AddFrame(CChildFrame* frame) {
    m_frames.push_back(frame);
    UpdateFrameTitles();
}

void SiteDocument::RemoveFrame(CChildFrame* frame) {
    m_frames.erase(std::remove(m_frames.begin(), m_frames.end(), frame), m_frames.end());
    // The frame's container must still be alive here. Views of another window stay attached.
    if (m_events.Tree() == frame->Container()->Tree()) m_events.SetViews(nullptr, nullptr);
    if (!m_frames.empty()) {
        UpdateFrameTitles();
        return;
    }
    // A copy: the handler deletes this document and with it the member.
    const auto handler = m_onLastFrameClosed;
    if (handler) handler(this);
}

void SiteDocument::SetOnLastFrameClosed(std::function<void(SiteDocument*)> handler) {
    m_onLastFrameClosed = std::move(handler);
}

void SiteDocument::AttachFirstViews() {
    if (m_frames.empty()) {
        m_events.SetViews(nullptr, nullptr);
        return;
    }
    CPaneContainerView* container = m_frames.front()->Container();
    m_events.SetViews(container->Tree(), container->Progress());
}

void SiteDocument::OnSiteDownload() {
    // A running download keeps the receivers it has.
    if (!m_doc.IsRunning()) AttachFirstViews();
    m_doc.OnSiteDownload();
}

void SiteDocument::UpdateFrameTitles() {
    // A single window shows the bare title; three show "Site:1" to "Site:3", and closing the first
    // renumbers the others 1 and 2.
    if (m_frames.size() == 1) {
        m_frames.front()->setWindowTitle(m_title);
        return;
    }
    for (std::size_t i = 0; i < m_frames.size(); ++i)
        m_frames[i]->setWindowTitle(QStringLiteral("%1:%2").arg(m_title).arg(i + 1));
}
