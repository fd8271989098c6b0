// SPDX-License-Identifier: MIT
#pragma once

#include <QUrl>
#include <string>

class ElemList;

// The page pane shows a copy under addresses of its own scheme that keep the site's servers
// and paths: http://host:8080/d/pic.png is trawlix-copy://host:8080/d/pic.png. References of a
// stored page then resolve as they did on the live site, and a page's own scripts, fonts and
// data stay on its own origin. Files at the top of the download folder, which belong to no
// server, are under the reserved name folder.invalid.
inline constexpr const char* kCopyScheme = "trawlix-copy";
inline constexpr const char* kFolderHost = "folder.invalid";

// Where the copy in a download folder keeps what an address names. User-interface thread;
// takes ElementLock for its look-ups, so a download may run meanwhile.
class StoredCopy {
  public:
    // list may be null: then only the names of the files count. folder ends in '/'.
    StoredCopy(const ElemList* list, std::string folder);

    // The copy address of a site address (http, https, ftp, in any case); an invalid address
    // for any other scheme.
    static QUrl CopyUrlOfAddress(const QUrl& address);
    // Whether url is a copy address.
    static bool IsCopyUrl(const QUrl& url);

    // The copy address that shows the file at path inside the folder: the address of the element
    // stored there, else the file's place below the folder.
    QUrl CopyUrlOfFile(const std::string& path) const;
    // The stored file that answers a copy address: the stored copy of the element with that
    // address (with or without its query, under http, https or ftp), else the file the
    // address's own name gives. A folder address is answered only by its element: the number of
    // a generated index_N.html is not guessed. "" when there is none, or when the file lies
    // outside the folder, symbolic links resolved.
    std::string FileOf(const QUrl& copyUrl) const;
    // Whether the copy holds anything of the server of a copy address.
    bool HoldsServer(const QUrl& copyUrl) const;
    // Whether path names a file or folder inside the download folder, symbolic links resolved.
    bool Inside(const std::string& path) const;

    const std::string& Folder() const { return m_folder; }

  private:
    std::string Authority(const QUrl& copyUrl) const;
    std::string RegularInside(const std::string& path) const;

    const ElemList* m_list;
    std::string m_folder;
};
