// SPDX-License-Identifier: MIT
#include "ads/PagePane.h"

#include <QDesktopServices>
#include <QTimer>
#include <fstream>
#include <iterator>

#include "ads/SponsorPage.h"
#include "ads/StoredFileUrl.h"
#include "ads/UrlDownload.h"
#include "desktop/ProgramPaths.h"
#include "site/CVandorDoc.h"

namespace {

// Addresses that name no place outside the page: a new frame's first page, inline data.
bool IsInline(const QUrl& url) {
    const QString scheme = url.scheme();
    return scheme == QLatin1String("about") || scheme == QLatin1String("data") ||
           scheme == QLatin1String("blob");
}

}  // namespace

PagePane::PagePane(PageViewKind kind, CVandorDoc* doc) : m_kind(kind), m_doc(doc) {
    OnSponsorViewConstructed(SponsorStateOf(kind));
}

StoredCopy PagePane::Copy() const {
    return StoredCopy(m_doc != nullptr ? &m_doc->m_ElemList : nullptr, Folder());
}

void PagePane::NavigateTo(const std::string& target, bool localMode) {
    m_bLocalMode = localMode ? 1 : 0;
    m_sent = target;
    Load(AddressOfTarget(target, localMode));
}

QUrl PagePane::AddressOfTarget(const std::string& target, bool localMode) const {
    if (!localMode) return UrlOfTarget(target);
    const StoredCopy copy = Copy();
    if (!target.starts_with('/')) {
        const QUrl url(QString::fromStdString(target));
        if (StoredCopy::IsCopyUrl(url)) return url;
        if (QUrl copyUrl = StoredCopy::CopyUrlOfAddress(url); copyUrl.isValid()) return copyUrl;
    }
    if (target.starts_with(copy.Folder()) && copy.Inside(target)) return copy.CopyUrlOfFile(target);
    // Anything else is taken to the corresponding place inside the folder.
    const Redirection inside =
        RedirectNavigation(target, copy.Folder(), PageViewKind::HtmlView, true);
    return copy.CopyUrlOfFile(inside.cancel ? inside.target : copy.Folder());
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

PagePane::Navigation PagePane::OnBeforeNavigate(const QUrl& url, bool mainFrame, bool clicked) {
    if (m_bLocalMode == 0) {
        if (mainFrame) {
            m_shown.clear();
            if (url.isLocalFile())
                m_shown = url == UrlOfTarget(m_sent) ? m_sent : url.toLocalFile().toStdString();
        }
        return {};
    }
    if (StoredCopy::IsCopyUrl(url) || IsInline(url)) return {};
    if (const QUrl copyUrl = StoredCopy::CopyUrlOfAddress(url); copyUrl.isValid()) {
        // A frame's page is pointed at the copy by the request filter and stays in its frame.
        if (!mainFrame) return {};
        const StoredCopy copy = Copy();
        if (copy.HoldsServer(copyUrl) || !copy.FileOf(copyUrl).empty())
            return {Navigation::Replace, copyUrl};
        if (clicked) return {Navigation::HandOff, url};
        return {Navigation::Refuse, {}};
    }
    if (url.isLocalFile() && mainFrame)
        return {Navigation::Replace, AddressOfTarget(url.toLocalFile().toStdString(), true)};
    if (clicked && mainFrame && url.scheme() == QLatin1String("mailto"))
        return {Navigation::HandOff, url};
    return {Navigation::Refuse, {}};
}

bool PagePane::FilterRequest(QUrl& url) const {
    if (m_bLocalMode == 0) return true;
    if (StoredCopy::IsCopyUrl(url) || IsInline(url)) return true;
    const QUrl copyUrl = StoredCopy::CopyUrlOfAddress(url);
    if (!copyUrl.isValid()) return false;
    url = copyUrl;
    return true;
}

void PagePane::HandOff(const QUrl& url) {
    QTimer::singleShot(0, [url] { QDesktopServices::openUrl(url); });
}

bool PagePane::StepByMouseButton(Qt::MouseButton button) {
    if (button == Qt::BackButton)
        GoBack();
    else if (button == Qt::ForwardButton)
        GoForward();
    else
        return false;
    return true;
}

void PagePane::OnHistoryStep(const QUrl& url) {
    m_bLocalMode = StoredCopy::IsCopyUrl(url) ? 1 : 0;
}

std::string PagePane::Folder() const {
    std::string folder = m_doc != nullptr && !m_doc->m_DownloadFolder.empty()
                             ? m_doc->m_DownloadFolder
                             : CVandorDoc::ReadDownloadFolder();
    if (!folder.ends_with('/')) folder += '/';
    return folder;
}
