// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/InternetConstants.h"

class InternetSession;
class FtpHandle;
class FtpFile;

inline constexpr int kDefaultFtpPort = 21;
// Access and transfer types of OpenFile.
inline constexpr std::uint32_t kGenericRead = 0x80000000;
inline constexpr std::uint32_t kFtpTransferTypeAscii = 1;
inline constexpr std::uint32_t kFtpTransferTypeBinary = 2;
// The attribute MatchesMask tests for a directory entry.
inline constexpr std::uint32_t kFileAttributeDirectory = 0x10;

// A logged-in connection to one FTP server, made by InternetSession::GetFtpConnection. Files
// and look-ups run on its one control connection, one at a time: opening a file closes the
// one still open, and a look-up closes it as well. Failures throw InternetException.
class FtpConnection {
  public:
    virtual ~FtpConnection();
    FtpConnection(const FtpConnection&) = delete;
    FtpConnection& operator=(const FtpConnection&) = delete;

    // Opens the file at path (from the server's root) for reading; the transfer has begun when
    // it returns, and a file the server will not send throws. Only kGenericRead is
    // supported. The caller owns the file.
    FtpFile* OpenFile(const std::string& path, std::uint32_t access = kGenericRead,
                      std::uint32_t flags = kFtpTransferTypeBinary, std::uintptr_t context = 1);
    // Closes the open file and the control connection.
    virtual void Close();

    const std::string& GetServerName() const { return m_server; }
    bool IsPassive() const { return m_passive; }

  private:
    friend class InternetSession;
    friend class FtpFile;
    friend class FtpFileFind;
    FtpConnection(InternetSession& session, std::string server, std::string host, int port,
                  bool passive, std::string user, std::string password);
    void CloseFile();
    void Detach(FtpFile* file);

    std::string m_server;
    bool m_passive;
    std::unique_ptr<FtpHandle> m_handle;
    FtpFile* m_file = nullptr;
};
