// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

struct CliOptions;

// A private copy of the settings file with the command line's overrides written into it.
// The document reads its settings itself at document creation and download start; pointing
// the settings store at this copy makes those reads see the options, while the user's file is
// never written. The copy lives in a folder of its own (mode 0700, file mode 0600) and is
// removed, and the store's override cleared, when the object goes.
class SettingsOverlay {
  public:
    // source: the settings file in use; a missing or unreadable one gives an empty copy, and
    // an unreadable one a ReadProblem().
    // Returns nullptr and sets error when the copy cannot be made.
    static std::unique_ptr<SettingsOverlay> Create(const std::string& source,
                                                   const CliOptions& options, std::string& error);
    ~SettingsOverlay();
    SettingsOverlay(const SettingsOverlay&) = delete;
    SettingsOverlay& operator=(const SettingsOverlay&) = delete;

    const std::string& path() const { return m_path; }
    const std::string& folder() const { return m_folder; }
    // Why the settings file in use could not be read, "" when it was read or does not exist.
    const std::string& ReadProblem() const { return m_readProblem; }

  private:
    SettingsOverlay(std::string folder, std::string path);
    void Remove();

    std::string m_folder;
    std::string m_path;
    std::string m_readProblem;
};
