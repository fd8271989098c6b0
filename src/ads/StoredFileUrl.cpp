// SPDX-License-Identifier: MIT
#include "ads/StoredFileUrl.h"

QUrl UrlOfTarget(const std::string& target) {
    const QString text = QString::fromStdString(target);
    if (target.starts_with('/')) return QUrl::fromLocalFile(text);
    return QUrl(text);
}

std::string TargetOfUrl(const QUrl& url, const std::string& basePath) {
    if (!url.isLocalFile()) return url.toString(QUrl::FullyEncoded).toStdString();
    // The page shown: its stored name as written, or the file of a page shown by its address.
    if (url == UrlOfTarget(basePath))
        return basePath.starts_with('/') ? basePath : url.toLocalFile().toStdString();
    const QString path = url.path(QUrl::FullyEncoded);
    // The root is no shared folder: an address that shares nothing else is read as usual.
    for (std::size_t end = basePath.rfind('/'); end != std::string::npos && end > 0;
         end = basePath.rfind('/', end - 1)) {
        const std::string folder = basePath.substr(0, end + 1);
        const QString encoded =
            QUrl::fromLocalFile(QString::fromStdString(folder)).path(QUrl::FullyEncoded);
        if (path.startsWith(encoded)) return folder + path.mid(encoded.size()).toStdString();
    }
    return url.toLocalFile().toStdString();
}
