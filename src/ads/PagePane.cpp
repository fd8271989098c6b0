// SPDX-License-Identifier: MIT
#include "ads/PagePane.h"

#include <fstream>
#include <iterator>

#include "ads/SponsorPage.h"
#include "ads/StoredFileUrl.h"
#include "ads/UrlDownload.h"
#include "desktop/ProgramPaths.h"
#include "site/CVandorDoc.h"

PagePane::PagePane(PageViewKind kind, CVandorDoc* doc) : m_kind(kind), m_doc(doc) {
    OnSponsorViewConstructed(SponsorStateOf(kind));
}

void PagePane::NavigateTo(const std::string& target, bool localMode) {
    m_bLocalMode = localMode ? 1 : 0;
    m_sent = target;
    Load(UrlOfTarget(target));
}

void PagePane::OnInitialUpdate() {
    SponsorState& state = SponsorStateOf(m_kind);
    switch (TakeSponsorDecision(state)) {
        case SponsorStart::Nothing:
            break;
        case SponsorStart::LoadCopy:
            LoadSponsorCopy(SponsorAddress(state));
            break;
        case SponsorStart::Navigate:
            NavigateTo(SponsorAddress(state), false);
            break;
    }
}

void PagePane::OnHelpFinder() {
    NavigateTo((ProgramDataFolder() + QStringLiteral("help.html")).toStdString(), false);
}

void PagePane::LoadSponsorCopy(const std::string& address) {
    const std::string copy = SponsorCopyPath();
    DownloadToFile(address, copy);  // on failure a copy of an earlier run serves
    std::ifstream in(copy, std::ios::binary);
    if (!in) {
        NavigateTo(address, false);
        return;
    }
    const std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::optional<std::string> link = FirstSponsorLink(data);
    if (!link) return;
    // A link written relative to the sponsor page means a page beside it.
    const QUrl resolved =
        QUrl(QString::fromStdString(address)).resolved(QUrl(QString::fromStdString(*link)));
    NavigateTo(resolved.toString(QUrl::FullyEncoded).toStdString(), false);
}

std::optional<std::string> PagePane::OnBeforeNavigate(const QUrl& url, bool mainFrame) {
    const std::string target = url == UrlOfTarget(m_sent) ? m_sent : TargetOfUrl(url, m_shown);
    const Redirection redirection = RedirectNavigation(target, Folder(), m_kind, m_bLocalMode != 0);
    if (redirection.cancel) return redirection.target;
    // A reference to a stored file reached the browser as text it would decode: show the file
    // the text names instead.
    if (m_bLocalMode != 0 && mainFrame && url.isLocalFile() && url != UrlOfTarget(target))
        return target;
    if (mainFrame) {
        m_shown.clear();
        if (url.isLocalFile())
            m_shown = target.starts_with('/') ? target : url.toLocalFile().toStdString();
    }
    return std::nullopt;
}

std::string PagePane::Folder() const {
    std::string folder = m_doc != nullptr && !m_doc->m_DownloadFolder.empty()
                             ? m_doc->m_DownloadFolder
                             : CVandorDoc::ReadDownloadFolder();
    if (!folder.ends_with('/')) folder += '/';
    return folder;
}
