// SPDX-License-Identifier: MIT
#include "app/CVandorApp.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "ads/PageViewFactory.h"
#include "app/AppIcon.h"
#include "app/CAboutDlg.h"
#include "app/CConfigurationSheet.h"
#include "app/CMainFrame.h"
#include "app/CMultiDocTemplate.h"
#include "app/EndOfDownloadActions.h"
#include "app/LogindPowerSwitch.h"
#include "app/NetworkManagerLinks.h"
#include "app/Resource.h"
#include "views/SiteDocument.h"

// Starts the program and carries out its file commands. InitInstance creates the template and the
// main window, links them and connects the actions to the handlers here, so it must succeed before
// a handler runs. Opening goes through the template and saving through DoSave; when either
// succeeds, AddToRecentFileList stores the path and renews the menus.
const QString CVandorApp::kDocString = QStringLiteral(
    "\nTrawlix\nTrawlix\nTrawlix files (*.tlx)\n.TLX\nTrawlix.Document\nTrawlix Document");

CVandorApp::CVandorApp() : m_recent(res::kRecentFileCount) {}

CVandorApp::~CVandorApp() {
    // Documents end before the main window whose counters their workers use.
    m_pTemplate.reset();
    m_pMainWnd.reset();
}

bool CVandorApp::InitInstance(const QStringList& args) {
    QCoreApplication::setOrganizationName(QString::fromUtf8(kRegistryKey));
    QCoreApplication::setApplicationName(QString::fromUtf8(kAppName));
    QApplication::setWindowIcon(AppIcon());
    // Lets the desktop match the windows to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.trawlix.trawlix"));
    m_recent.ReadList();

    m_pTemplate = std::make_unique<CMultiDocTemplate>(res::IDR_VANDORTYPE, kDocString);

    // Reached over the system bus only when a download ends with these options set.
    m_pDialUp = std::make_unique<NetworkManagerLinks>();
    m_pPower = std::make_unique<LogindPowerSwitch>();
    m_pEndActions = std::make_unique<EndOfDownloadActions>(*m_pDialUp, *m_pPower);

    m_pMainWnd = std::make_unique<CMainFrame>();
    m_pMainWnd->SetRecentFiles(m_recent.Files());
    if (!m_pMainWnd->OnCreate()) return false;
    m_pMainWnd->LoadBarState();
    m_pMainWnd->SetTemplate(m_pTemplate.get());
    m_pMainWnd->SetEndOfDownloadActions([this] { m_pEndActions->Run(); });
    m_pTemplate->SetMainFrame(m_pMainWnd.get());
    m_pTemplate->SetSaveModified([this](SiteDocument* doc) { return AskToSave(doc); });
    CMainFrame* frame = m_pMainWnd.get();
    auto on = [frame](int id, auto handler) {
        QObject::connect(frame->Action(id), &QAction::triggered, frame, handler);
    };
    on(res::ID_APP_ABOUT, [this] { OnAppAbout(); });
    on(res::ID_FILE_NEW, [this] { OnFileNew(); });
    on(res::ID_FILE_OPEN, [this] { OnFileOpen(); });
    on(res::ID_FILE_CLOSE, [this] { OnFileClose(); });
    on(res::ID_FILE_SAVE, [this] { OnFileSave(); });
    on(res::ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
    on(res::ID_CONFIGURATION, [frame] {
        if (frame->ActiveDocument() != nullptr) OnConfiguration(frame, frame->AddressText());
    });
    frame->SetOnRecentFile([this](int index) { OnOpenRecentFile(index); });

    // The element lock is a process-wide mutex, ready before any document exists.

    // The window comes up before the document so that the document window opens inside a
    // maximised frame.
    frame->ShowAtStart();
    QString file;
    for (const QString& arg : args) {
        if (!arg.startsWith(u'-')) {
            file = arg;
            break;
        }
    }
    if (file.isEmpty()) {
        OnFileNew();
        if (m_pTemplate->Documents().empty()) return false;
    } else if (OpenDocumentFile(file) == nullptr) {
        return false;
    }
    frame->UpdateCommandUi();
    const QString note = PageViewNoteAtStart();
    if (!note.isEmpty()) frame->OnSessionStatus(note.toStdString());
    return true;
}

int CVandorApp::ExitInstance() {
    m_recent.WriteList();
    m_pMainWnd->SaveBarState();
    m_pMainWnd->SavePlacement();
    return 0;
}

void CVandorApp::OnAppAbout() {
    CAboutDlg about(m_pMainWnd.get());
    about.exec();
}

void CVandorApp::OnFileNew() {
    // An empty path asks the template for a new document. It has no file, so the recent list is
    // not touched.
    m_pTemplate->OpenDocumentFile(QString());
}

void CVandorApp::OnFileOpen() {
    const QString path = PromptFileName(true, QString());
    // A cancelled dialog gives an empty path, which must stop here: passed on, it would create a
    // new document.
    if (!path.isEmpty()) OpenDocumentFile(path);
}

void CVandorApp::OnFileClose() {
    SiteDocument* doc = m_pMainWnd->ActiveDocument();
    if (doc != nullptr && m_pTemplate->SaveModified(doc)) m_pTemplate->CloseDocument(doc);
}

bool CVandorApp::OnFileSave() {
    SiteDocument* doc = m_pMainWnd->ActiveDocument();
    return doc != nullptr && SaveDocument(doc);
}

bool CVandorApp::SaveDocument(SiteDocument* doc) {
    if (doc->PathName().isEmpty()) return SaveDocumentAs(doc);
    return DoSave(doc, doc->PathName());
}

bool CVandorApp::AskToSave(SiteDocument* doc) {
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(kAppName),
                    QStringLiteral("Save the site?"), QMessageBox::NoButton,
                    m_pMainWnd->isVisible() ? m_pMainWnd.get() : nullptr);
    box.setInformativeText(
        QStringLiteral("The element list of %1 has changed. Later updates of the copy need it.")
            .arg(doc->Title()));
    QAbstractButton* save = box.addButton(QStringLiteral("Save"), QMessageBox::AcceptRole);
    QAbstractButton* discard =
        box.addButton(QStringLiteral("Don't Save"), QMessageBox::DestructiveRole);
    QAbstractButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(qobject_cast<QPushButton*>(save));
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save) return SaveDocument(doc);
    return box.clickedButton() == discard;
}

bool CVandorApp::OnFileSaveAs() {
    SiteDocument* doc = m_pMainWnd->ActiveDocument();
    return doc != nullptr && SaveDocumentAs(doc);
}

bool CVandorApp::SaveDocumentAs(SiteDocument* doc) {
    const QString proposed = doc->PathName().isEmpty() ? doc->Title() : doc->PathName();
    QString path = PromptFileName(false, proposed);
    if (path.isEmpty()) return false;
    if (QFileInfo(path).suffix().isEmpty()) path += m_pTemplate->DefaultSuffix();
    return DoSave(doc, path);
}

// The path is made absolute so that FindDocument can later match it. The document takes the name
// only after the write succeeded; a failed save leaves its path, the recent list and the title as
// they were.
bool CVandorApp::DoSave(SiteDocument* doc, const QString& path) {
    const QString full = QFileInfo(path).absoluteFilePath();
    const std::string message = doc->Doc().SaveTo(full.toStdString());
    if (!message.empty()) {
        m_pMainWnd->ShowMessage(message);
        return false;
    }
    doc->SetPathName(full);
    AddToRecentFileList(full);
    m_pMainWnd->UpdateFrameTitle();
    return true;
}

SiteDocument* CVandorApp::OpenDocumentFile(const QString& path) {
    SiteDocument* doc = m_pTemplate->OpenDocumentFile(path);
    if (doc != nullptr && !doc->PathName().isEmpty()) AddToRecentFileList(doc->PathName());
    return doc;
}

void CVandorApp::OnOpenRecentFile(int index) {
    if (index < 0 || index >= m_recent.Files().size()) return;
    // The list changes on this path only when opening succeeds, so after a failure index still
    // names the same file.
    if (OpenDocumentFile(m_recent.Files()[index]) != nullptr) return;
    // A file that cannot be opened any more leaves the list.
    m_recent.Remove(index);
    m_recent.WriteList();
    m_pMainWnd->SetRecentFiles(m_recent.Files());
}

void CVandorApp::AddToRecentFileList(const QString& path) {
    m_recent.Add(path);
    // Written at every change and not just in ExitInstance, so the list survives a program that
    // ends abnormally.
    m_recent.WriteList();
    m_pMainWnd->SetRecentFiles(m_recent.Files());
}

QString CVandorApp::PromptFileName(bool open, const QString& proposed) {
    QFileDialog dialog(m_pMainWnd.get(), open ? QStringLiteral("Open") : QStringLiteral("Save As"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(m_pTemplate->Filter());
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // ExistingFile makes the open dialog refuse a name that does not exist; AnyFile lets the save
    // dialog take a new one.
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!proposed.isEmpty()) dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}
