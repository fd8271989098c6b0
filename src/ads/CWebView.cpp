// SPDX-License-Identifier: MIT
#include "ads/CWebView.h"

#include <QFile>
#include <QMouseEvent>

#include "ads/PaneBar.h"
#include "ads/StoredFileUrl.h"
#include "engine/HtmlEscape.h"

CWebView::CWebView(CVandorDoc* doc, QWidget* parent)
    : QTextBrowser(parent), PagePane(PageViewKind::WebView, doc), m_bar(new PaneBar(this, this)) {
    setOpenLinks(false);
    setViewportMargins(0, m_bar->sizeHint().height(), 0, 0);
    connect(this, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& link) { BeforeNavigate(source().resolved(link), true); });
    connect(this, &QTextBrowser::historyChanged, this,
            [this] { m_bar->SetSteps(isBackwardAvailable(), isForwardAvailable()); });
}

void CWebView::Load(const QUrl& url) {
    BeforeNavigate(url, false);
}

void CWebView::BeforeNavigate(const QUrl& url, bool clicked) {
    const Navigation navigation = OnBeforeNavigate(url, true, clicked);
    switch (navigation.kind) {
        case Navigation::Proceed:
            break;
        case Navigation::Replace:
            BeforeNavigate(navigation.url, false);
            return;
        case Navigation::HandOff:
            HandOff(navigation.url);
            return;
        case Navigation::Refuse:
            return;
    }
    if (url.isLocalFile() || StoredCopy::IsCopyUrl(url)) {
        setSource(url);
    } else {
        // This browser fetches nothing: an address outside the machine shows an empty page.
        clear();
    }
    m_loaded = url;
    LoadEnded();
}

void CWebView::doSetSource(const QUrl& name, QTextDocument::ResourceType type) {
    // Also the steps through the history: each page keeps the mode it was shown in.
    OnHistoryStep(name);
    QTextBrowser::doSetSource(name, type);
    m_loaded = name;
}

QVariant CWebView::loadResource(int type, const QUrl& name) {
    const QUrl url = source().resolved(name);
    if (LocalMode()) {
        const QUrl copyUrl = StoredCopy::IsCopyUrl(url) ? url : StoredCopy::CopyUrlOfAddress(url);
        const std::string stored = Copy().FileOf(copyUrl);
        QFile file(QString::fromStdString(stored));
        if (!stored.empty() && file.open(QIODevice::ReadOnly)) return file.readAll();
        if (type != QTextDocument::HtmlResource) return {};
        const std::string shown = HtmlEscape(url.toString().toStdString());
        return QByteArray::fromStdString(
            "<html><head><title>Not in the copy</title></head><body>"
            "<p>The copy holds nothing for " +
            shown + ".</p></body></html>");
    }
    if (!url.isLocalFile()) return QTextBrowser::loadResource(type, name);
    QFile file(QString::fromStdString(TargetOfUrl(url, ShownPath())));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

void CWebView::mousePressEvent(QMouseEvent* event) {
    if (StepByMouseButton(event->button())) {
        event->accept();
        return;
    }
    QTextBrowser::mousePressEvent(event);
}

void CWebView::resizeEvent(QResizeEvent* event) {
    QTextBrowser::resizeEvent(event);
    m_bar->setGeometry(0, 0, width(), m_bar->sizeHint().height());
}
