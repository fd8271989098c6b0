// SPDX-License-Identifier: MIT
#include "app/CMultiDocTemplate.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

#include "app/CMainFrame.h"
#include "app/PasswordRequest.h"
#include "views/CChildFrame.h"
#include "views/SiteDocument.h"

// Creates, finds and destroys the open documents, which m_docs owns. OpenDocumentFile makes a
// document, fills it and only then gives it a window. When its last window closes, the document's
// callback leads to RemoveDocument, the one place where a document is destroyed. SetMainFrame has
// to be called before the first document is opened, and the frame must outlive the documents.
CMultiDocTemplate::CMultiDocTemplate(int resourceId, const QString& docString)
    : m_nIDResource(resourceId), m_fields(docString.split(u'\n')) {}

CMultiDocTemplate::~CMultiDocTemplate() {
    CloseAllDocuments();
}

QString CMultiDocTemplate::GetDocString(DocStringIndex index) const {
    return index < m_fields.size() ? m_fields[index] : QString();
}

// The field ".TLX" becomes ".tlx". The dot stays, so a caller can append the result directly to a
// name.
QString CMultiDocTemplate::DefaultSuffix() const {
    return GetDocString(filterExt).toLower();
}

SiteDocument* CMultiDocTemplate::CreateDocument(const QString& title) {
    CMainFrame* frame = m_frame;
    auto doc = std::make_unique<SiteDocument>(*frame, title);
    doc->Services().SetOnChange([frame, d = doc.get()] { frame->OnDocumentChanged(d); });
    doc->SetOnLastFrameClosed([this](SiteDocument* d) { RemoveDocument(d); });
    doc->SetCanCloseLastFrame([this](SiteDocument* d) { return SaveModified(d); });
    doc->Events().SetDiskFullSink(
        [frame, d = doc.get()](const std::string& message) { frame->OnDiskFull(*d, message); });
    doc->Events().SetPasswordSink([frame, d = doc.get()](const std::string& host, int port) {
        OnPasswordWanted(frame, *d, host, port);
    });
    m_docs.push_back(std::move(doc));
    return m_docs.back().get();
}

SiteDocument* CMultiDocTemplate::OpenDocumentFile(const QString& path) {
    if (m_frame == nullptr) return nullptr;
    if (path.isEmpty()) {
        SiteDocument* doc =
            CreateDocument(GetDocString(docName) + QString::number(++m_nUntitledCount));
        if (!doc->Doc().OnNewDocument()) {
            // The number is given back, so a failed attempt leaves no gap and the next new
            // document gets it.
            --m_nUntitledCount;
            RemoveDocument(doc);
            return nullptr;
        }
        CreateNewFrame(doc);
        return doc;
    }

    // Stored paths are absolute too, so a relative spelling of an open file finds its document and
    // does not load it twice.
    const QString full = QFileInfo(path).absoluteFilePath();
    if (SiteDocument* open = FindDocument(full)) {
        if (!open->Frames().empty()) m_frame->MdiArea()->setActiveSubWindow(open->Frames().front());
        return open;
    }
    SiteDocument* doc = CreateDocument(QFileInfo(full).fileName());
    const std::string message = doc->Doc().OpenFrom(full.toStdString());
    if (!message.empty()) {
        RemoveDocument(doc);
        m_frame->ShowMessage(message);
        return nullptr;
    }
    // The name is set only after a successful read. Until then the document has no path and
    // FindDocument passes it over.
    doc->SetPathName(full);
    CreateNewFrame(doc);
    return doc;
}

CChildFrame* CMultiDocTemplate::CreateNewFrame(SiteDocument* doc) {
    auto* child = new CChildFrame(doc);
    CMainFrame* frame = m_frame;
    // Maximised, the window's title shows in the main window's; restored, the document's.
    QObject::connect(child, &QMdiSubWindow::windowStateChanged, frame,
                     [frame] { frame->UpdateFrameTitle(); });
    m_frame->MdiArea()->addSubWindow(child);
    child->showMaximized();
    child->OnInitialUpdate();
    m_frame->MdiArea()->setActiveSubWindow(child);
    m_frame->OnActiveWindowChanged();
    return child;
}

SiteDocument* CMultiDocTemplate::FindDocument(const QString& path) const {
    for (const auto& doc : m_docs)
        if (!doc->PathName().isEmpty() && doc->PathName() == path) return doc.get();
    return nullptr;
}

void CMultiDocTemplate::CloseDocument(SiteDocument* doc) {
    // Stop first, so no window has to wait on its own.
    if (doc->Doc().IsRunning()) doc->Doc().CanCloseFrame();
    doc->SetClosing(true);
    // A copy, because closing windows changes the document's own list and the last one destroys
    // the document. For the same reason doc must not be used after the loop.
    const std::vector<CChildFrame*> frames = doc->Frames();
    // Without a window the callback for the last one would never come, so the document is removed
    // here.
    if (frames.empty()) {
        RemoveDocument(doc);
        return;
    }
    // Deleting the last window ends the document.
    for (CChildFrame* frame : frames) delete frame;
}

bool CMultiDocTemplate::SaveModified(SiteDocument* doc) {
    if (!m_saveModified || doc->IsClosing() || !doc->Doc().IsModified()) return true;
    return m_saveModified(doc);
}

bool CMultiDocTemplate::SaveAllModified() {
    const auto docs = m_docs.size();
    for (std::size_t i = 0; i < docs && i < m_docs.size(); ++i)
        if (!SaveModified(m_docs[i].get())) return false;
    return true;
}

// The loop ends because each CloseDocument takes its document out of m_docs.
void CMultiDocTemplate::CloseAllDocuments() {
    while (!m_docs.empty()) CloseDocument(m_docs.back().get());
}

void CMultiDocTemplate::RemoveDocument(SiteDocument* doc) {
    auto it =
        std::find_if(m_docs.begin(), m_docs.end(), [doc](const auto& d) { return d.get() == doc; });
    // Only the pointer value is compared, so a second call for a document already removed does
    // nothing.
    if (it == m_docs.end()) return;
    // Out of the list before it is destroyed: its destruction may take a while.
    std::unique_ptr<SiteDocument> ending = std::move(*it);
    m_docs.erase(it);
    ending.reset();
    if (m_frame != nullptr) m_frame->OnActiveWindowChanged();
}
