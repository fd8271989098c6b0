// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/FtpListingLines.h"

class FtpHandle;
class FtpConnection;
class InternetSession;

// A remote file being read: a file of an FtpConnection (OpenFile), or a whole ftp: address
// opened by InternetSession::OpenURL on a connection of its own. For a directory address the
// bytes read are the directory's listing as an HTML page, built line by line as the listing
// arrives.
class FtpFile {
  public:
    ~FtpFile();
    FtpFile(const FtpFile&) = delete;
    FtpFile& operator=(const FtpFile&) = delete;

    // count bytes, fewer only at the end of the transfer: the number read, 0 at the end.
    // Throws InternetException when the transfer fails, after every byte received before.
    int Read(char* buffer, int count);
    // Ends the transfer; a file not read to its end drops its data connection.
    void Close();

    bool IsListing() const { return m_listing; }
    const std::string& GetPath() const { return m_path; }

  private:
    friend class FtpConnection;
    friend class InternetSession;
    FtpFile(FtpHandle& handle, std::unique_ptr<FtpHandle> owned, FtpConnection* connection,
            std::string path, bool listing, bool ascii, std::uintptr_t context);
    void Open();
    bool Fill();
    void AddListingLines(std::string_view block, bool atEnd);
    void Detach();

    FtpHandle* m_handle;
    std::unique_ptr<FtpHandle> m_owned;  // set for a file of OpenURL
    FtpConnection* m_connection;         // set for a file of OpenFile
    std::string m_path;
    bool m_listing;
    bool m_ascii;
    std::uintptr_t m_context;
    bool m_ended = false;
    int m_error = 0;      // a failure held back until the bytes before it are read
    std::string m_ready;  // bytes ready to be read
    std::size_t m_readyPos = 0;
    FtpListingLines m_lines;  // the listing cut into lines as it arrives
    std::int64_t m_now = 0;   // gives the year of listing dates that carry none
};
