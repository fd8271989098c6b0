// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/FtpListing.h"
#include "engine/InternetConstants.h"

class FtpConnection;

// Looks a path up on an FtpConnection. A path that names a file gives that one file, its size
// and time from SIZE and MDTM (seconds, in UTC); a path that ends in '/', or that the server
// does not take for a file, is listed with LIST and gives the directory's entries in the
// server's order, parsed from the Unix or MS-DOS style. There are no wildcards.
class FtpFileFind {
  public:
    explicit FtpFileFind(FtpConnection* connection, std::uintptr_t context = 1);
    ~FtpFileFind();
    FtpFileFind(const FtpFileFind&) = delete;
    FtpFileFind& operator=(const FtpFileFind&) = delete;

    // True when something matches; nothing is current until FindNextFile. A path the server
    // refuses matches nothing; a failed connection throws InternetException.
    bool FindFile(const std::string& path = "/", std::uint32_t flags = kFlagReload);
    // Moves to the next match (the first after FindFile): true while more follow it.
    bool FindNextFile();
    std::uint64_t GetLength() const;
    std::string GetFileName() const;
    bool IsDirectory() const;
    // True when the current entry has every attribute of mask (kFileAttributeDirectory).
    bool MatchesMask(std::uint32_t mask) const;
    // Last write time in seconds since 1970; false when the server gave none.
    bool GetLastWriteTime(std::int64_t& time) const;
    void Close();

  private:
    const FtpEntry* Current() const;

    FtpConnection* m_connection;
    std::uintptr_t m_context;
    std::vector<FtpEntry> m_entries;
    std::size_t m_next = 0;
    bool m_hasCurrent = false;
    bool m_open = false;
};
