// SPDX-License-Identifier: MIT
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testsupport {

// Creates a uniquely named scratch folder and removes it again, with helpers to list, read and
// write files and to wait for a condition. The constructor keeps the path with a trailing '/',
// which lets operator/ simply append a name.
TempDir::TempDir() {
    // mkdtemp replaces the X's in place, so it needs this writable string.
    std::string pattern = (fs::temp_directory_path() / "trawlix-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern + "/";
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

}  // namespace testsupport
