// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The answer of a served copy to one request.
struct CopyReply {
    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers;  // besides the length
    std::string body;                                          // the body when file is empty
    std::string file;  // not empty: the body is this file's content, of fileSize bytes
    std::uint64_t fileSize = 0;
};

// An error reply with a short page that names it.
CopyReply CopyErrorReply(int status, std::string reason);

// What the copy in root (an absolute folder without symbolic links in its path, ending in '/')
// answers to method and target (the request line's "/path?query"). Only GET and HEAD are
// answered; the path is decoded once, as a browser escaped the file's name, and the query is
// not part of the name. A path with a "." or ".." segment, or one that leads outside root
// through a symbolic link, is refused. A folder is shown by its index.html, else by a list of
// what it holds. For HEAD the reply carries the length of the body it leaves out.
CopyReply AnswerCopyRequest(const std::string& root, const std::string& method,
                            const std::string& target);
