// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/UrlUtils.h"

// Longest name of one path component, and of a whole path without its terminating zero.
inline constexpr std::size_t kMaxLocalName = 255;
inline constexpr std::size_t kMaxLocalPath = 4095;

// The local file name of a file part: the part itself, or "index_N.html" with the next number
// of IndexPageCounter when the part is empty. Safe to call from several workers at once.
std::string MakeFileName(const std::string& file);

// One piece of an address as a single, harmless path component. Bytes are kept as they are
// (nothing is decoded, so "%2e%2e" and "%2f" stay literal text); '/', '\', NUL and the other
// control bytes become '_'; "" becomes "_", "." becomes "%2e" and ".." becomes "%2e%2e"; a name
// longer than kMaxLocalName is cut and tagged with a hash of the whole name ("~" and 16 hex
// digits, before an extension of up to 16 bytes), so distinct long names stay distinct.
std::string LocalComponent(std::string_view name);

// The directory name of a host part "//user:pw@host:8080/": the host with its port, without
// the user information, made a LocalComponent. "" when the part names no host.
std::string LocalHostName(std::string_view host);

// The directories of the element at address below the download folder as PrepareLocalPath
// names them when nothing has to be folded: host name, '/', each directory segment and '/'.
// "" for an address without a host.
std::string MirrorDirectory(const std::string& address);

struct LocalTarget {
    UrlParts parts;
    std::string canonical;  // BuildUrl of the parts: the address the transfer uses
    std::string localPath;  // "" when the address must not be stored
};

// Works out where the element at address is stored below folder and creates the directories
// (under ElementLock): folder, host name, '/', the directory part one component per segment,
// each followed by '/', then MakeFileName of the file part. The path never leaves folder;
// when it would pass kMaxLocalPath, the deepest directories are folded into one hashed
// component. localPath stays "" for an address without a host or a folder without room.
// Takes ElementLock itself: call it without holding the lock.
//
// With keepQueries an address's query is its own: the path is named from the address without
// it, and the file name carries it (QueryFileName); the canonical address keeps it. A hash
// route (HashRouteStart) is carried by the file name likewise, never by the canonical address.
LocalTarget PrepareLocalPath(const std::string& address, const std::string& folder,
                             bool keepQueries = false);

// The stored name of a file name and the query that followed it ("id=3&p=a/b" of
// "page.php?id=3&p=a/b"): the query after '@' before the name's extension, readable and safe
// on any file system ("page@id=3&p=a%2Fb.php"): '/', '', '%', ':', '*', '?', '"', '<', '>',
// '|', '#' and control bytes are written as '%' and two hex digits. A hash route is added to
// a name the same way ("index@%23%2Fabout.html"). The extension stays last, so
// that a browser still takes the file for what it is.
std::string QueryFileName(std::string_view name, std::string_view query);
