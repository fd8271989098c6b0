// SPDX-License-Identifier: MIT
#include "support/DownloadSettings.h"

#include "site/Settings.h"

namespace testsupport {

DownloadSettings::DownloadSettings(const std::string& folder, int workers) {
    SetSettingsFilePath(m_dir / "dnld.ini");
    WriteSetupString(setting::DownloadFolder.key, folder);
    WriteSetupInt(setting::NumberOfTreads.key, workers);
}

DownloadSettings::~DownloadSettings() {
    SetSettingsFilePath("");
}

}  // namespace testsupport
