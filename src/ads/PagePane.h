// SPDX-License-Identifier: MIT
#pragma once

#include <QUrl>
#include <optional>
#include <string>

#include "ads/LocalRedirect.h"
#include "site/FrameServices.h"

class CVandorDoc;
class QWidget;

// What both kinds of page pane share: the navigation mode, the local-mode redirection before
// every navigation, the sponsor page and the help page. A view starts in local mode and empty;
// every NavigateTo sets the mode anew. User-interface thread only.
class PagePane : public PageView {
  public:
    // Reads the sponsor kind of this view kind (and unscrambles its address the first time).
    // doc gives the download folder local mode keeps to; it may be null.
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
    // The sponsor start decision, once per view kind and run.
    void OnInitialUpdate();
    // Help Topics: help.html from the program's data folder, in open mode.
    void OnHelpFinder();
    // Fetches address into the sponsor copy and shows its first "A HREF=" link in open mode.
    void LoadSponsorCopy(const std::string& address);

  protected:
    // Before a navigation to url: nothing when it may proceed, else it is cancelled and the
    // view is to NavigateTo the text returned, in local mode.
    std::optional<std::string> OnBeforeNavigate(const QUrl& url, bool mainFrame);
    // Starts loading url; the kind reports the navigation to OnBeforeNavigate first.
    virtual void Load(const QUrl& url) = 0;
    void LoadEnded() { ++m_loads; }
    // The stored file shown now, when the page shown is a local file.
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
