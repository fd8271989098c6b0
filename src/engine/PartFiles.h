// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// The temporary files a transfer writes before its copy is put in place, named
// ".trawlix-PID-N.part" in the copy's directory. Their names carry the process that wrote
// them, so a run can tell the leftovers of a process that has ended from the files of a copy
// still running in the same folder.
namespace PartFiles {

// The name of the serial-th temporary file of this process in directory (ending in '/').
std::string NameFor(const std::string& directory, unsigned serial);

// The process keeps a record of the files it has open, so that a quick exit can remove them.
void Opened(const std::string& path);
void Closed(const std::string& path);
// Removes every file still open. For an exit that does not wait for the transfers; a transfer
// that goes on writes into a removed file.
void RemoveOpen();

// Removes, once per run and directory, the temporary files of processes that no longer exist.
// A file of a live process (this one included) is never touched. Returns the number removed.
int SweepOnce(const std::string& directory);
// Forgets the directories swept: the next run looks at each again.
void StartRun();

}  // namespace PartFiles
