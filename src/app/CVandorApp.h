// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "app/RecentFileList.h"

class CMainFrame;
class CMultiDocTemplate;
class DialUpLinks;
class EndOfDownloadActions;
class PowerSwitch;
class SiteDocument;

// The application: its settings key, the document type, the main window, the recent-file
// list and the command line. Needs a QApplication. User-interface thread only.
class CVandorApp {
  public:
    // The seven fields of the document type string 129.
    static const QString kDocString;
    static constexpr const char* kRegistryKey = "Velmora & c";
    static constexpr const char* kAppName = "Trawlix";

    CVandorApp();
    ~CVandorApp();
    CVandorApp(const CVandorApp&) = delete;
    CVandorApp& operator=(const CVandorApp&) = delete;

    // Start-up. args are the command-line arguments after the program name: none for a new
    // document, or a site file to open. False ends the program (a file that could not be
    // read, after its message was shown; a main window that could not be made).
    bool InitInstance(const QStringList& args);
    int ExitInstance();

    void OnAppAbout();
    void OnFileNew();
    void OnFileOpen();
    void OnFileClose();
    bool OnFileSave();
    bool OnFileSaveAs();
    // Writes doc to its file, or to the one the user names when it has none.
    bool SaveDocument(SiteDocument* doc);
    bool SaveDocumentAs(SiteDocument* doc);
    // "Save the site?" with Save, Don't Save and Cancel; true unless the document stays open.
    bool AskToSave(SiteDocument* doc);
    void OnOpenRecentFile(int index);
    // Opens path into a document (or activates the one showing it) and lists it as recent.
    SiteDocument* OpenDocumentFile(const QString& path);
    // Writes doc to path; on success the document takes the file's name.
    bool DoSave(SiteDocument* doc, const QString& path);

    CMainFrame* MainFrame() const { return m_pMainWnd.get(); }
    CMultiDocTemplate* DocTemplate() const { return m_pTemplate.get(); }
    const RecentFileList& RecentFiles() const { return m_recent; }

  private:
    void AddToRecentFileList(const QString& path);
    // The open or save dialog; "" when cancelled.
    QString PromptFileName(bool open, const QString& proposed);

    // What the end of a download does on the system; the main window runs it.
    std::unique_ptr<DialUpLinks> m_pDialUp;
    std::unique_ptr<PowerSwitch> m_pPower;
    std::unique_ptr<EndOfDownloadActions> m_pEndActions;
    // The main window outlives the documents: the template, declared after it, goes first.
    std::unique_ptr<CMainFrame> m_pMainWnd;
    std::unique_ptr<CMultiDocTemplate> m_pTemplate;
    RecentFileList m_recent;
};
