// SPDX-License-Identifier: MIT
#include "support/DownloadSettings.h"

#include "site/Settings.h"

namespace testsupport {

DownloadSettings::DownloadSettings(const std::string& folder, int workers) {
    SetSettingsFilePath(m_dir / "dnld.ini");
    WriteSetupString(setting::DownloadFolder.key, folder);
    WriteSetupInt(setting::NumberOfTreads.key, workers);
    // The request sequences these tests compare are the workers' own: no robots.txt before.
    WriteSetupInt(setting::FollowRobots.key, 0);
}

DownloadSettings::~DownloadSettings() {
    SetSettingsFilePath("");
}

}  // namespace testsupport
