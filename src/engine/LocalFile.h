// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>

// The local copy of one element while its body arrives. The bytes go to a new file without a
// name in the target's directory (or, where the file system cannot make one, a file of a name
// of its own), so neither a reader nor another process sharing the download folder ever finds
// a half-written file under the element's name, and an old copy stays whole until the new one
// is complete. Every failure keeps the errno that caused it.
class LocalFile {
  public:
    LocalFile() = default;
    ~LocalFile();  // a file neither committed nor discarded is discarded
    LocalFile(const LocalFile&) = delete;
    LocalFile& operator=(const LocalFile&) = delete;

    // Creates the file for target. False with Error() set when it cannot be created; a missing
    // directory is traced to the reason its creation failed (ENOSPC when inodes ran out).
    bool Create(const std::string& target);
    // Writes all count bytes. False with Error() set on the first failure.
    bool Write(const char* data, std::size_t count);
    // Closes the file and renames it to the target: false with Error() set when either fails
    // (the file is then removed).
    bool Commit();
    // Closes and removes the file.
    void Discard();

    int Error() const { return m_error; }

    // Unnamed files are used where the file system has them, unless the environment's
    // TRAWLIX_TEMP_FILES is "named"; tests choose either way.
    static void UseUnnamedFiles(bool unnamed);

  private:
    bool CreateNamed(const std::string& directory);
    bool CommitUnnamed();
    bool Close();

    std::string m_target;
    std::string m_temporary;
    int m_fd = -1;
    int m_error = 0;
    bool m_unnamed = false;
};
