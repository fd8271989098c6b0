// SPDX-License-Identifier: MIT
#pragma once

#include <QUrl>
#include <Qt>
#include <optional>
#include <string>

#include "ads/LocalRedirect.h"
#include "ads/StoredCopy.h"
#include "site/PageView.h"

class CVandorDoc;
class PaneBar;
class QWidget;

// What both kinds of page pane share: the navigation mode, the sponsor page and the help page,
// and in local mode the copy. A view starts in local mode and empty; every NavigateTo sets the
// mode anew, and a step back or forward takes the mode of the page it returns to.
//
// In local mode a page is shown under its copy address (StoredCopy): every request of the
// page, absolute or relative, is answered from the copy, and nothing leaves the machine. A link
// the copy holds nothing of is handed to the desktop's own browser when the user follows it.
// User-interface thread only.
class PagePane : public PageView {
  public:
    // Reads the sponsor kind of this view kind (and unscrambles its address the first time).
    // doc gives the download folder and the element list local mode keeps to; it may be null.
    PagePane(PageViewKind kind, CVandorDoc* doc);

    virtual QWidget* Widget() = 0;
    PageViewKind Kind() const { return m_kind; }
    bool LocalMode() const { return m_bLocalMode != 0; }
    // The address of the last page whose load ended, well or not; empty before.
    virtual QUrl LoadedUrl() const = 0;
    // How many loads have ended.
    int LoadCount() const { return m_loads; }

    // Sets the mode and starts a navigation to target: an address, or a local path.
    void NavigateTo(const std::string& target, bool localMode) override;
    // The address NavigateTo loads for target in the mode given: in local mode the copy
    // address of the stored file or address, a path outside the download folder taken to the
    // corresponding place inside it first.
    QUrl AddressOfTarget(const std::string& target, bool localMode) const;
    // The sponsor start decision, once per view kind and run.
    void OnInitialUpdate();
    // Help Topics: help.html from the program's data folder, in open mode.
    void OnHelpFinder();
    // Fetches address into the sponsor copy and shows its first "A HREF=" link in open mode.
    void LoadSponsorCopy(const std::string& address);
    // The previous and the next page of the pane's history.
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    // The strip with the Back and Forward buttons.
    virtual PaneBar* Bar() const = 0;

    // The copy shown in local mode, as it is now.
    StoredCopy Copy() const;

  protected:
    // What becomes of a navigation to url. clicked: the user followed a link.
    struct Navigation {
        enum Kind { Proceed, Replace, HandOff, Refuse } kind = Proceed;
        QUrl url;  // Replace: the address to load instead; HandOff: for the desktop's browser
    };
    Navigation OnBeforeNavigate(const QUrl& url, bool mainFrame, bool clicked);
    // A request of the page shown: false blocks it, a changed url redirects it.
    bool FilterRequest(QUrl& url) const;
    // A step through the history to url: the mode is that of the page shown there.
    void OnHistoryStep(const QUrl& url);
    // Opens url in the desktop's own browser (or mail program), once the event at hand is done.
    static void HandOff(const QUrl& url);
    // The mouse's back and forward buttons step through the history; true when button was one.
    bool StepByMouseButton(Qt::MouseButton button);
    // Starts loading url.
    virtual void Load(const QUrl& url) = 0;
    void LoadEnded() { ++m_loads; }
    // The stored file shown now, when the page shown in open mode is a local file.
    const std::string& ShownPath() const { return m_shown; }
    // The download folder, ending in '/'.
    std::string Folder() const;

    int m_bLocalMode = 1;

  private:
    PageViewKind m_kind;
    CVandorDoc* m_doc;
    std::string m_sent;   // the target of the last NavigateTo
    std::string m_shown;  // see ShownPath
    int m_loads = 0;
};
