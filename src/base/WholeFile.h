// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <system_error>

// Files read or written whole: settings, site documents, their side files and exports.

struct WriteOptions {
    // Creates the missing folders on the way to the file; otherwise a missing folder fails.
    bool makeFolder = false;
    // Flushes the new file and its folder to disk. Only writers whose output is useless after
    // a crash anyway (a staging folder that is put in place whole) turn this off.
    bool sync = true;
    // For a file that may hold secrets: readable and writable by its owner only (0600),
    // whatever the mode of the file it replaces, from the moment it is made.
    bool ownerOnly = false;
};

// Writes bytes to a fresh file in the folder of the file and renames it over that file, so
// that readers see the old file or the new one and never a part. A symbolic link at path (or a
// chain of them) is written through: the file it ends in is replaced and the link stays. The
// permission bits of a file replaced are kept and a new file gets the umask's, unless
// ownerOnly asks for 0600. On any failure the
// old file is untouched, no temporary file is left and the error is returned.
std::error_code WriteFileAtomically(const std::string& path, std::string_view bytes,
                                    const WriteOptions& options = {});

// Reads the file at path into bytes. A folder gives std::errc::is_a_directory. On failure
// bytes is empty.
std::error_code ReadWholeFile(const std::string& path, std::string& bytes);
