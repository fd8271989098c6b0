// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "engine/DownloadSession.h"

// Passwords the user asked the desktop to remember, kept in the desktop's secret store (the
// Secret Service of the session bus, through libsecret), one entry per server, named after it:
// "Trawlix: host:port". Nothing is ever written to a file of ours. Each call waits for the
// store's answer: user-interface thread, at the moment the user acts.
namespace secret_store {

// Whether this build can reach a secret store at all.
bool Available();
// Keeps the credentials under their server, replacing an entry of that server. "" on
// success, else why not.
std::string Remember(const ServerCredentials& credentials);
// The credentials kept for host and port, if any.
std::optional<ServerCredentials> Recall(const std::string& host, int port);
// Removes the entry of host and port; true when one was there.
bool Forget(const std::string& host, int port);
// The entry's name for a server.
std::string EntryName(const std::string& host, int port);

}  // namespace secret_store
