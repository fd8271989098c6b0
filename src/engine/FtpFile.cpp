// SPDX-License-Identifier: MIT
#include "engine/FtpFile.h"

#include <algorithm>
#include <cstring>

#include "engine/Clock.h"
#include "engine/FtpConnection.h"
#include "engine/FtpHandle.h"
#include "engine/FtpListing.h"
#include "engine/FtpListingPage.h"
#include "engine/InternetErrors.h"
#include "engine/StatusText.h"

// Turns an FTP transfer into a byte stream, passing file data through and rewriting directory
// listings as an HTML page. Open starts the transfer and calls Fill once; Read then empties
// m_ready and calls Fill for more whenever it runs out. For listings, Fill collects blocks in
// m_partLine and AddListingLines converts the complete lines. Close stops the transfer and drops
// the handle, after which Read throws.
FtpFile::FtpFile(FtpHandle& handle, std::unique_ptr<FtpHandle> owned, FtpConnection* connection,
                 std::string path, bool listing, bool ascii, std::uintptr_t context)
    : m_handle(&handle),
      m_owned(std::move(owned)),
      m_connection(connection),
      m_path(std::move(path)),
      m_listing(listing),
      m_ascii(ascii),
      m_context(context) {}

FtpFile::~FtpFile() {
    Close();
}

// Runs the transfer up to its first data or its end, so that a file the server refuses
// fails here rather than at the first read.
void FtpFile::Open() {
    m_handle->Start(m_listing ? FtpHandle::Operation::List : FtpHandle::Operation::Retrieve, m_path,
                    m_context, m_ascii || m_listing);
    if (m_listing) {
        m_now = CurrentClock().Now();
        m_ready = FtpListingPageHead(m_handle->ServerName(), m_path);
    }
    Fill();
}

bool FtpFile::Fill() {
    if (m_ended) return false;
    std::string block;
    if (!m_handle->Next(block)) {
        m_ended = true;
        if (m_listing) {
            AddListingLines({}, true);
            m_ready += FtpListingPageTail();
        }
        return !m_ready.empty();
    }
    if (m_listing) {
        AddListingLines(block, false);
    } else {
        m_ready.swap(block);
    }
    return true;
}

void FtpFile::AddListingLines(std::string_view block, bool atEnd) {
    const auto take = [this](std::string_view line) {
        if (const auto entry = ParseFtpListingLine(line, m_now)) {
            m_ready += FtpListingPageLine(*entry);
        }
    };
    m_lines.Add(block, take);
    if (atEnd) m_lines.Finish(take);
}

int FtpFile::Read(char* buffer, int count) {
    if (!m_handle) throw InternetException(kErrorInternetIncorrectHandleState, "file closed");
    if (m_error != 0) {
        const int error = m_error;
        // Cleared before the throw, so a held-back failure is reported once.
        m_error = 0;
        throw InternetException(error, "transfer failed");
    }
    // A read fills the whole buffer unless the transfer ends: callers count one block per
    // read.
    int filled = 0;
    while (filled < count) {
        if (m_readyPos == m_ready.size()) {
            m_ready.clear();
            m_readyPos = 0;
            try {
                // Fill can succeed and still add nothing, when a listing block holds no complete
                // line; the loop then asks again. Only a false result with nothing ready ends the
                // read.
                if (!Fill() && m_ready.empty()) break;
            } catch (const InternetException& e) {
                if (filled == 0) throw;
                m_error = e.m_dwError;  // the bytes before the failure go out first
                break;
            }
            continue;
        }
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count - filled),
                                                    m_ready.size() - m_readyPos);
        std::memcpy(buffer + filled, m_ready.data() + m_readyPos, n);
        m_readyPos += n;
        filled += static_cast<int>(n);
    }
    return filled;
}

void FtpFile::Close() {
    if (!m_handle) return;
    m_handle->Report(kStatusHandleClosing);
    m_handle->Stop();
    // An owned handle belongs to this file alone, so its connection ends too; a handle borrowed
    // from an FtpConnection stays open for the next file.
    if (m_owned) m_owned->Close();
    if (m_connection) m_connection->Detach(this);
    m_connection = nullptr;
    m_handle = nullptr;
}
