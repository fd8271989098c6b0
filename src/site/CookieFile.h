// SPDX-License-Identifier: MIT
#pragma once

#include <string>

class CookieStore;

// Cookie files in the Netscape format: the ones a user hands in, the one written at the end of
// a run, and the one kept beside a site document so that a later update goes on with the same
// session.

// The cookie file kept beside the site document at documentPath.
std::string CookieFileBeside(const std::string& documentPath);

// Adds the cookies of the file to the store: "" on success, else the message to show.
std::string LoadCookieFile(CookieStore& store, const std::string& path);

// Writes every cookie of the store to path, whole or not at all, readable by the user alone
// (mode 0600, also when a file with wider rights was there): "" on success, else the message.
std::string SaveCookieFile(const CookieStore& store, const std::string& path);
