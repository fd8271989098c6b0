// SPDX-License-Identifier: MIT
#include "ads/StoredCopy.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/ElemList.h"
#include "engine/Globals.h"
#include "engine/LocalNaming.h"

namespace {

std::string RealPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

bool IsSiteScheme(const QString& scheme) {
    const QString lower = scheme.toLower();
    return lower == QLatin1String("http") || lower == QLatin1String("https") ||
           lower == QLatin1String("ftp");
}

}  // namespace

StoredCopy::StoredCopy(const ElemList* list, std::string folder)
    : m_list(list), m_folder(std::move(folder)) {}

QUrl StoredCopy::CopyUrlOfAddress(const QUrl& address) {
    if (!IsSiteScheme(address.scheme()) || address.host().isEmpty()) return {};
    QUrl url = address;
    url.setScheme(QString::fromLatin1(kCopyScheme));
    url.setUserInfo({});
    url.setFragment({});
    // The scheme's own ports say nothing about the server.
    const QString scheme = address.scheme().toLower();
    if ((scheme == QLatin1String("https") && url.port() == 443) ||
        (scheme == QLatin1String("ftp") && url.port() == 21))
        url.setPort(-1);
    return url;
}

bool StoredCopy::IsCopyUrl(const QUrl& url) {
    return url.scheme() == QLatin1String(kCopyScheme);
}

std::string StoredCopy::Authority(const QUrl& copyUrl) const {
    std::string authority = copyUrl.host(QUrl::FullyEncoded).toStdString();
    if (copyUrl.port() >= 0 && copyUrl.port() != 80)
        authority += ":" + std::to_string(copyUrl.port());
    return authority;
}

bool StoredCopy::Inside(const std::string& path) const {
    const std::string real = RealPath(path);
    std::string folder = RealPath(m_folder);
    if (real.empty() || folder.empty()) return false;
    if (!folder.ends_with('/')) folder += '/';
    return real.starts_with(folder) || real + "/" == folder;
}

std::string StoredCopy::RegularInside(const std::string& path) const {
    struct stat info = {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    return Inside(path) ? path : std::string();
}

QUrl StoredCopy::CopyUrlOfFile(const std::string& path) const {
    if (m_list != nullptr) {
        std::string address;
        {
            std::lock_guard<std::mutex> hold(ElementLock);
            for (const auto& element : *m_list) {
                if (element->m_bLoaded != 0 && element->m_LocalPath == path) {
                    address = element->m_Url;
                    break;
                }
            }
        }
        const QUrl url = CopyUrlOfAddress(QUrl(QString::fromStdString(address)));
        if (url.isValid() && !address.empty()) return url;
    }
    if (!path.starts_with(m_folder)) return {};
    const std::string below = path.substr(m_folder.size());
    const std::size_t slash = below.find('/');
    QUrl url;
    url.setScheme(QString::fromLatin1(kCopyScheme));
    // A stored name is address text already: it is taken as the encoded path.
    if (slash == std::string::npos || slash == 0) {
        url.setHost(QString::fromLatin1(kFolderHost));
        url.setPath(QString::fromStdString("/" + below), QUrl::TolerantMode);
    } else {
        url.setAuthority(QString::fromStdString(below.substr(0, slash)));
        url.setPath(QString::fromStdString(below.substr(slash)), QUrl::TolerantMode);
    }
    return url;
}

std::string StoredCopy::FileOf(const QUrl& copyUrl) const {
    if (!IsCopyUrl(copyUrl) || copyUrl.host().isEmpty()) return {};
    std::string path = copyUrl.path(QUrl::FullyEncoded).toStdString();
    if (path.empty()) path = "/";
    if (copyUrl.host() == QLatin1String(kFolderHost))
        return RegularInside(m_folder + path.substr(1));

    const std::string authority = Authority(copyUrl);
    if (m_list != nullptr) {
        std::vector<std::string> tails;
        if (copyUrl.hasQuery())
            tails.push_back(path + "?" + copyUrl.query(QUrl::FullyEncoded).toStdString());
        tails.push_back(path);
        if (path == "/") tails.push_back("");
        std::vector<std::string> stored;
        {
            std::lock_guard<std::mutex> hold(ElementLock);
            for (const char* scheme : {"http://", "https://", "ftp://"}) {
                for (const std::string& tail : tails) {
                    const sElemList* element = m_list->Find(scheme + authority + tail);
                    if (element != nullptr && element->m_bLoaded != 0)
                        stored.push_back(element->m_LocalPath);
                }
            }
        }
        for (const std::string& file : stored)
            if (std::string inside = RegularInside(file); !inside.empty()) return inside;
    }
    if (path.ends_with('/')) return {};
    std::string file = m_folder + LocalHostName("//" + authority + "/");
    for (std::size_t start = 1; start <= path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        file += "/" + LocalComponent(std::string_view(path).substr(start, end - start));
        start = end + 1;
    }
    return RegularInside(file);
}

bool StoredCopy::HoldsServer(const QUrl& copyUrl) const {
    if (copyUrl.host() == QLatin1String(kFolderHost)) return true;
    const std::string host = LocalHostName("//" + Authority(copyUrl) + "/");
    return !host.empty() && IsDirectory(m_folder + host);
}
