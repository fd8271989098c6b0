// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class CChildFrame;
class CMainFrame;
class SiteDocument;

// The one document type of the program: its type string of seven fields, the open site
// documents and the creation of their windows. Documents end when their last window goes.
// User-interface thread only.
class CMultiDocTemplate {
  public:
    enum DocStringIndex {
        windowTitle = 0,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName,
    };

    CMultiDocTemplate(int resourceId, const QString& docString);
    ~CMultiDocTemplate();
    CMultiDocTemplate(const CMultiDocTemplate&) = delete;
    CMultiDocTemplate& operator=(const CMultiDocTemplate&) = delete;

    int ResourceId() const { return m_nIDResource; }
    QString GetDocString(DocStringIndex index) const;
    // The pattern of the open and save dialogs, "Trawlix files (*.tlx)".
    QString Filter() const { return GetDocString(filterName); }
    // The extension saved files get when none is typed, lower-case as is usual here.
    QString DefaultSuffix() const;

    void SetMainFrame(CMainFrame* frame) { m_frame = frame; }

    // An empty path makes a new document (Trawlix1, Trawlix2, ...); otherwise the file is
    // read into a new document, or the document already showing it is activated. On failure
    // the message is shown and nullptr returned.
    SiteDocument* OpenDocumentFile(const QString& path);
    // Another window on doc, maximised and updated.
    CChildFrame* CreateNewFrame(SiteDocument* doc);

    const std::vector<std::unique_ptr<SiteDocument>>& Documents() const { return m_docs; }
    SiteDocument* FindDocument(const QString& path) const;
    // Closes every window of doc without asking again and so ends it; a running download
    // is stopped first.
    void CloseDocument(SiteDocument* doc);
    void CloseAllDocuments();
    // What closing a changed document asks first; false: it stays open. Unset: nothing is
    // asked.
    void SetSaveModified(std::function<bool(SiteDocument*)> ask) {
        m_saveModified = std::move(ask);
    }
    // True when doc may close: it is unchanged, or the user saved it or chose not to.
    bool SaveModified(SiteDocument* doc);
    // Asks for every changed document in turn; false as soon as one answer keeps it open.
    bool SaveAllModified();
    int UntitledCount() const { return m_nUntitledCount; }

  private:
    SiteDocument* CreateDocument(const QString& title);
    void RemoveDocument(SiteDocument* doc);

    int m_nIDResource;
    QStringList m_fields;
    CMainFrame* m_frame = nullptr;
    int m_nUntitledCount = 0;
    std::vector<std::unique_ptr<SiteDocument>> m_docs;
    std::function<bool(SiteDocument*)> m_saveModified;
};
