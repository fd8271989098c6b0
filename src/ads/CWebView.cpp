// SPDX-License-Identifier: MIT
#include "ads/CWebView.h"

#include <QFile>

#include "ads/StoredFileUrl.h"

CWebView::CWebView(CVandorDoc* doc, QWidget* parent)
    : QTextBrowser(parent), PagePane(PageViewKind::WebView, doc) {
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& link) { BeforeNavigate(source().resolved(link)); });
}

void CWebView::Load(const QUrl& url) {
    BeforeNavigate(url);
}

void CWebView::BeforeNavigate(const QUrl& url) {
    if (const std::optional<std::string> replacement = OnBeforeNavigate(url, true)) {
        NavigateTo(*replacement, true);
        return;
    }
    if (url.isLocalFile()) {
        setSource(url);
    } else {
        // This browser fetches nothing: an address outside the machine shows an empty page.
        clear();
    }
    m_loaded = url;
    LoadEnded();
}

QVariant CWebView::loadResource(int type, const QUrl& name) {
    const QUrl url = source().resolved(name);
    if (!url.isLocalFile())
        return LocalMode() ? QVariant() : QTextBrowser::loadResource(type, name);
    QFile file(QString::fromStdString(TargetOfUrl(url, ShownPath())));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}
