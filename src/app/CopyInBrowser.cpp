// SPDX-License-Identifier: MIT
#include "app/CopyInBrowser.h"

#include <QDesktopServices>
#include <QDir>
#include <QObject>
#include <memory>

#include "site/CopyServer.h"

namespace {

// Keeps a server of a copy running for as long as its owner lives.
class CopyServing : public QObject {
  public:
    CopyServing(std::unique_ptr<CopyServer> server, QObject* owner)
        : QObject(owner), m_server(std::move(server)) {}
    const CopyServer& Server() const { return *m_server; }

  private:
    std::unique_ptr<CopyServer> m_server;
};

}  // namespace

QUrl OpenCopyInBrowser(const QString& folder, QObject* owner) {
    const QString name = QStringLiteral("copy-server:") + QDir(folder).absolutePath();
    auto* serving = static_cast<CopyServing*>(owner->findChild<QObject*>(name));
    if (serving == nullptr) {
        std::string error;
        if (std::unique_ptr<CopyServer> server =
                CopyServer::Start(folder.toStdString(), 0, error)) {
            serving = new CopyServing(std::move(server), owner);
            serving->setObjectName(name);
        }
    }
    const QUrl url = serving != nullptr
                         ? QUrl(QString::fromStdString(serving->Server().Address()))
                         : QUrl::fromLocalFile(QDir(folder).filePath(QStringLiteral("index.html")));
    QDesktopServices::openUrl(url);
    return url;
}
