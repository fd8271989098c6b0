// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class ElemList;

// What an export needs of a document, copied so that the export can run on a thread of its
// own while the document lives on (and even downloads) meanwhile.
struct ExportSource {
    struct Entry {
        std::string address;
        std::string localPath;
    };
    std::vector<Entry> entries;  // stored elements, in list order
    std::string startAddress;
    std::string folder;  // the download folder, ending in '/'
};

// Takes ElementLock itself: call it without holding the lock.
ExportSource SnapshotForExport(const ElemList& list, const std::string& startAddress,
                               const std::string& folder);

// Told about the export's progress on the thread that runs it.
class ExportProgress {
  public:
    virtual ~ExportProgress() = default;
    // done of total files written.
    virtual void ExportStep(std::size_t done, std::size_t total) = 0;
    // Asked between files; true ends the export and leaves the folder as it was.
    virtual bool ExportCancelled() { return false; }
};

struct ExportSummary {
    std::size_t files = 0;               // files written into the export
    std::size_t pagesRewritten = 0;      // pages and style sheets whose text changed
    std::size_t referencesLocal = 0;     // references that lead to files of the export
    std::size_t referencesAbsolute = 0;  // references to elements not stored
    std::size_t missing = 0;             // stored elements whose file is gone or unreadable
    bool cancelled = false;
    std::string error;  // not empty: nothing was exported, the message says why
};

// The name of the file that marks a folder as an export, so that exporting again may
// replace it.
inline constexpr const char* kExportMark = ".trawlix-export";

// Writes a browsable copy of source into folder: every stored file at its place below the
// download folder, pages and style sheets with their references rewritten (RewriteReferences),
// and an index.html at the top that leads to the start page. The copy is built in a folder
// inside `folder` and put in place only when whole, replacing an earlier export there; a
// folder that holds anything else, or that lies inside a mirror folder or holds one, is
// refused. Nothing is written outside `folder`, and the mirror is only read.
ExportSummary ExportBrowsableCopy(const ExportSource& source, const std::string& folder,
                                  ExportProgress* progress);

// "N files exported: P pages rewritten, L references made local, A left absolute".
std::string ExportSummaryText(const ExportSummary& summary);
