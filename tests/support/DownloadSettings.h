// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "support/TempDir.h"

namespace testsupport {

// A settings file of the test's own, naming the download folder and the number of workers;
// every settings read and write uses it until the object goes, even when a test stops early.
class DownloadSettings {
  public:
    DownloadSettings(const std::string& folder, int workers);
    ~DownloadSettings();
    DownloadSettings(const DownloadSettings&) = delete;
    DownloadSettings& operator=(const DownloadSettings&) = delete;

  private:
    TempDir m_dir;
};

}  // namespace testsupport
