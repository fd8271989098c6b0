// SPDX-License-Identifier: MIT
#include "app/LogInWindow.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "ads/PagePane.h"
#include "site/CVandorDoc.h"
#ifdef TRAWLIX_HAVE_WEBENGINE
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include "ads/MyHtmlView.h"
#include "ads/SessionHandOver.h"
#endif

QString LogInWindow::Unavailable(const PagePane* page) {
    if (page != nullptr && page->Kind() == PageViewKind::HtmlView) return {};
    return QStringLiteral(
        "Logging in needs the full browser view: this window shows pages in the simple view, "
        "which keeps no session to hand over.");
}

LogInWindow* LogInWindow::Open(PagePane* page, CVandorDoc& doc, const QString& address,
                               QWidget* owner) {
    if (!Unavailable(page).isEmpty()) return nullptr;
    auto* window = new LogInWindow(page, doc, address, owner);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    page->NavigateTo(address.toStdString(), false);
    return window;
}

LogInWindow::LogInWindow(PagePane* page, CVandorDoc& doc, QString address, QWidget* owner)
    : QDialog(owner), m_doc(doc), m_address(std::move(address)) {
    setWindowTitle(QStringLiteral("Log In"));
    setModal(false);
#ifdef TRAWLIX_HAVE_WEBENGINE
    // Following the store from now on: the cookies of the log-in come after this.
    if (auto* view = dynamic_cast<MyHtmlView*>(page))
        m_handOver = new SessionHandOver(view->page()->profile(), this);
#else
    (void)page;
#endif
    auto* text = new QLabel(
        QStringLiteral("Log in to %1 in the page pane as in any browser, then press Use This "
                       "Session: the next Site Download of this document goes on with the "
                       "session.")
            .arg(m_address.toHtmlEscaped()),
        this);
    text->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_use = buttons->addButton(QStringLiteral("Use This Session"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { UseThisSession(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(buttons);
}

void LogInWindow::UseThisSession() {
    m_handedOver = 0;
#ifdef TRAWLIX_HAVE_WEBENGINE
    if (m_handOver) {
        const QString host = QUrl::fromUserInput(m_address).host();
        const std::string cookies = m_handOver->CookiesFor(host);
        m_handedOver = static_cast<int>(m_doc.Download().Cookies().AddNetscape(cookies));
    }
#endif
    accept();
}
