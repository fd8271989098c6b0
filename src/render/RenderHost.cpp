// SPDX-License-Identifier: MIT
#include "RenderHost.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QNetworkCookie>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <cerrno>

#include "RenderPage.h"

namespace {

using Kind = RenderMessage::Kind;

std::string Line(RenderMessage message) {
    return render_protocol::FormatLine(message);
}

}  // namespace

RenderHost::RenderHost(int fd, RenderRules rules, int pages)
    : m_fd(fd),
      m_rules(std::move(rules)),
      m_pages(pages),
      m_profile(std::make_unique<QWebEngineProfile>()),
      m_notifier(fd, QSocketNotifier::Read) {
    // Off the record: no cache, cookies or storage outlive the process, and nothing is
    // written to disk.
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setSpellCheckEnabled(false);
    // No page may save a file anywhere.
    connect(m_profile.get(), &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest* download) { download->cancel(); });
    connect(&m_notifier, &QSocketNotifier::activated, this, &RenderHost::OnReadable);
    Write(Line({.kind = Kind::Ready, .number = m_pages}));
}

RenderHost::~RenderHost() {
    // The pages go before the profile they were made in.
    m_running.clear();
}

void RenderHost::OnReadable() {
    char buffer[16384];
    const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) return;
    if (n <= 0) {
        End();
        return;
    }
    m_reader.Add(std::string_view(buffer, static_cast<std::size_t>(n)),
                 [this](RenderMessage&& message) { Take(std::move(message)); });
    if (m_reader.Broken()) End();
}

void RenderHost::Take(RenderMessage&& message) {
    switch (message.kind) {
        case Kind::Quit:
            End();
            break;
        case Kind::Header: {
            const std::size_t colon = message.text.find(':');
            QByteArray value = QByteArray::fromStdString(message.text.substr(colon + 1));
            m_rules.headers.append(
                {QByteArray::fromStdString(message.text.substr(0, colon)), value.trimmed()});
            break;
        }
        case Kind::Cookie: {
            // As if the answer at the address had set it: the store keeps the rules of where
            // and when it is sent.
            const QUrl origin(QString::fromStdString(message.word), QUrl::StrictMode);
            if (!RenderRules::Reportable(origin)) break;
            for (const QNetworkCookie& cookie :
                 QNetworkCookie::parseCookies(QByteArray::fromStdString(message.text)))
                m_profile->cookieStore()->setCookie(cookie, origin);
            break;
        }
        case Kind::Load: {
            const std::uint32_t id = message.id;
            const QUrl address(QString::fromStdString(message.text), QUrl::StrictMode);
            if (!RenderRules::Reportable(address) || !m_rules.Allows(address) ||
                m_running.count(id) != 0 || static_cast<int>(m_running.size()) >= m_pages) {
                Write(Line({.kind = Kind::Done, .id = id, .word = "failed", .text = "refused"}));
                break;
            }
            RenderPage::Report report;
            report.found = [this, id](const char* kind, const QUrl& url) {
                const std::string line =
                    Line({.kind = Kind::Found,
                          .id = id,
                          .word = kind,
                          .text = url.toString(QUrl::FullyEncoded).toStdString()});
                if (!line.empty()) Write(line);
            };
            report.document = [this, id](const QString& document) {
                const std::string bytes = document.toStdString();
                if (bytes.size() > render_protocol::kMaxDocument) return;
                Write(Line({.kind = Kind::Dom, .id = id, .length = bytes.size()}));
                Write(bytes + "\n");
            };
            report.done = [this, id](const char* end, const QString& reason) {
                Write(Line(
                    {.kind = Kind::Done, .id = id, .word = end, .text = reason.toStdString()}));
                // Not from inside the page's own signal: it is deleted from the event loop.
                QTimer::singleShot(0, this, [this, id] { m_running.erase(id); });
            };
            m_running[id] =
                std::make_unique<RenderPage>(m_profile.get(), m_rules, address, message.number,
                                             message.seconds, std::move(report));
            break;
        }
        default:
            break;
    }
}

void RenderHost::Write(const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            End();
            return;
        }
        written += static_cast<std::size_t>(n);
    }
}

void RenderHost::End() {
    if (m_ending) return;
    m_ending = true;
    m_notifier.setEnabled(false);
    QCoreApplication::exit(0);
}
