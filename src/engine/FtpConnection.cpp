// SPDX-License-Identifier: MIT
#include "engine/FtpConnection.h"

#include "engine/FtpFile.h"
#include "engine/FtpHandle.h"
#include "engine/InternetErrors.h"
#include "engine/InternetSession.h"
#include "engine/StatusText.h"

// Runs file transfers over one FTP control connection, held in a handle that the open file
// borrows. The connection and its file point at each other: opening or closing here closes the
// file, and the file's own Close calls back into Detach to clear the pointer.
FtpConnection::FtpConnection(InternetSession& session, std::string server, std::string host,
                             int port, bool passive, std::string user, std::string password)
    : m_server(std::move(server)),
      m_passive(passive),
      m_handle(std::make_unique<FtpHandle>(session, std::move(host), port, passive, std::move(user),
                                           std::move(password))) {}

FtpConnection::~FtpConnection() {
    FtpConnection::Close();
}

FtpFile* FtpConnection::OpenFile(const std::string& path, std::uint32_t access, std::uint32_t flags,
                                 std::uintptr_t context) {
    CloseFile();
    if (!m_handle->IsOpen()) {
        throw InternetException(kErrorInternetIncorrectHandleState, "connection closed");
    }
    if (access != kGenericRead) {
        throw InternetException(kErrorInternetInternal, "files are opened for reading only");
    }
    if (path.empty()) throw InternetException(kErrorInternetInvalidUrl, "no path");
    const std::string absolute = path.front() == '/' ? path : "/" + path;
    // The file is registered before Open, while the unique_ptr still owns it. If Open throws, the
    // file's destructor closes it and detaches it, so m_file does not dangle.
    std::unique_ptr<FtpFile> file(new FtpFile(*m_handle, nullptr, this, absolute, false,
                                              (flags & 3) == kFtpTransferTypeAscii, context));
    m_file = file.get();
    m_handle->Report(kStatusHandleCreated);
    file->Open();
    return file.release();
}

void FtpConnection::CloseFile() {
    if (m_file) m_file->Close();
}

void FtpConnection::Detach(FtpFile* file) {
    // Only the registered file may clear the pointer.
    if (m_file == file) m_file = nullptr;
}

// The file goes first because its Close still uses the handle. A second call finds no file and a
// closed handle and does nothing.
void FtpConnection::Close() {
    CloseFile();
    if (m_handle && m_handle->IsOpen()) {
        m_handle->Report(kStatusHandleClosing);
        m_handle->Close();
    }
}
