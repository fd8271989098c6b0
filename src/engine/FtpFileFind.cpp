// SPDX-License-Identifier: MIT
#include "engine/FtpFileFind.h"

#include "engine/Clock.h"
#include "engine/FtpConnection.h"
#include "engine/FtpHandle.h"
#include "engine/InternetErrors.h"
#include "engine/StatusText.h"

namespace {

// A listing beyond this is cut: a look-up needs its first entries, not a hostile stream.
constexpr std::size_t kMaxListing = 16 * 1024 * 1024;

// The server answered, but no: the connection itself is fine.
bool Refused(const InternetException& e) {
    return e.m_dwError == kErrorInternetExtendedError;
}

}  // namespace

// The connection is borrowed and must outlive an open search, because Close, which the destructor
// also calls, reaches through it.
FtpFileFind::FtpFileFind(FtpConnection* connection, std::uintptr_t context)
    : m_connection(connection), m_context(context) {}

FtpFileFind::~FtpFileFind() {
    Close();
}

// Asks first for the size of the path as a file, then falls back to listing it. The result only
// says whether there are entries: the getters have no current entry until FindNextFile is called.
bool FtpFileFind::FindFile(const std::string& path, std::uint32_t) {
    Close();
    if (!m_connection || !m_connection->m_handle || !m_connection->m_handle->IsOpen()) {
        throw InternetException(kErrorInternetIncorrectHandleState, "connection closed");
    }
    m_connection->CloseFile();
    FtpHandle& handle = *m_connection->m_handle;
    handle.Report(kStatusHandleCreated);
    // Set before any transfer, so Close reports the closing even when the search throws.
    m_open = true;
    const std::string absolute = path.empty() || path.front() != '/' ? "/" + path : path;
    std::string block;

    // A trailing slash marks a directory, so the probe is skipped.
    if (absolute.back() != '/') {
        try {
            handle.Start(FtpHandle::Operation::Probe, absolute, m_context);
            while (handle.Next(block)) {
            }
        } catch (const InternetException& e) {
            // A refusal only means that the path cannot be probed as a file, so the listing is
            // tried; other failures go to the caller.
            if (!Refused(e)) throw;
        }
        if (handle.Length() >= 0) {
            FtpEntry entry;
            // For "/pub/a.txt" the last slash is at 4, so the name starts at 5: "a.txt".
            entry.name = absolute.substr(absolute.rfind('/') + 1);
            entry.size = static_cast<std::uint64_t>(handle.Length());
            entry.hasTime = handle.FileTime() >= 0;
            entry.time = entry.hasTime ? handle.FileTime() : 0;
            m_entries.push_back(std::move(entry));
            return true;
        }
    }

    // A directory, or a path the server would not size: its listing.
    std::string text;
    try {
        handle.Start(FtpHandle::Operation::List, absolute, m_context, true);
        while (handle.Next(block)) {
            text += block;
            if (text.size() > kMaxListing) {
                handle.Stop();
                // Drops the line cut in the middle, so no half entry is parsed. Without any
                // newline rfind gives npos, npos + 1 wraps to 0 and the whole text goes.
                text.erase(text.rfind('\n') + 1);
                break;
            }
        }
    } catch (const InternetException& e) {
        if (!Refused(e)) throw;
        // A refused listing counts as nothing found, even if part of it had arrived.
        text.clear();
    }
    m_entries = ParseFtpListing(text, CurrentClock().Now());
    return !m_entries.empty();
}

// Moves to the next entry and tells whether another follows it. With two entries the first call
// returns true, and the second returns false although the second entry is now current and must
// still be handled. Further calls change nothing.
bool FtpFileFind::FindNextFile() {
    if (m_next >= m_entries.size()) return false;
    ++m_next;
    m_hasCurrent = true;
    return m_next < m_entries.size();
}

const FtpEntry* FtpFileFind::Current() const {
    // m_next is one past the current entry, and m_hasCurrent is set only after it was raised, so
    // the index cannot fall below 0.
    return m_hasCurrent ? &m_entries[m_next - 1] : nullptr;
}

std::uint64_t FtpFileFind::GetLength() const {
    const FtpEntry* entry = Current();
    return entry ? entry->size : 0;
}

std::string FtpFileFind::GetFileName() const {
    const FtpEntry* entry = Current();
    return entry ? entry->name : std::string();
}

bool FtpFileFind::IsDirectory() const {
    const FtpEntry* entry = Current();
    return entry && entry->isDirectory;
}

bool FtpFileFind::MatchesMask(std::uint32_t mask) const {
    const FtpEntry* entry = Current();
    if (!entry) return false;
    const std::uint32_t attributes = entry->isDirectory ? kFileAttributeDirectory : 0;
    // Every bit of the mask must be set, so a mask of 0 matches any current entry.
    return (attributes & mask) == mask;
}

bool FtpFileFind::GetLastWriteTime(std::int64_t& time) const {
    const FtpEntry* entry = Current();
    // On false the caller's time is left untouched.
    if (!entry || !entry->hasTime) return false;
    time = entry->time;
    return true;
}

// Resets the search, so the object can be used for another FindFile. The connection itself stays
// open.
void FtpFileFind::Close() {
    if (m_open && m_connection && m_connection->m_handle) {
        m_connection->m_handle->Report(kStatusHandleClosing);
    }
    m_open = false;
    m_entries.clear();
    m_next = 0;
    m_hasCurrent = false;
}
