// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>

// The settings store: section "Setup" of the INI file "dnld.ini". There is no settings object;
// every reader goes to the file at the moment it needs a value, so a value written is seen by
// the next reader. Reads may run on any thread; a write replaces the file in one rename, so a
// reader sees the whole old file or the whole new one.

// Key names, exactly as the file spells them (matched there without regard to case).
namespace keys {
inline constexpr const char* DownloadFolder = "DownloadFolder";
inline constexpr const char* NeededKB = "NeededKB";
inline constexpr const char* FileTypesArea = "FileTypesArea";
inline constexpr const char* InternetArea = "InternetArea";
inline constexpr const char* NumberOfTreads = "NumberOfTreads";
inline constexpr const char* ReferDepth = "ReferDepth";
inline constexpr const char* ShutAtterDownLoad = "ShutAtterDownLoad";
inline constexpr const char* DiscAtterDownLoad = "DiscAtterDownLoad";
inline constexpr const char* m_EndPerTime = "m_EndPerTime";
inline constexpr const char* m_Hour = "m_Hour";
inline constexpr const char* m_Min = "m_Min";
inline constexpr const char* TimeOut = "TimeOut";
inline constexpr const char* Delay = "Delay";
inline constexpr const char* RetryNumder = "RetryNumder";
inline constexpr const char* CodePage = "CodePage";
inline constexpr const char* VidSponsor = "VidSponsor";
inline constexpr const char* IsDebug = "IsDebug";
inline constexpr const char* FollowStyleSheets = "FollowStyleSheets";
inline constexpr const char* TransferTimeOut = "TransferTimeOut";
inline constexpr const char* MaxFileKB = "MaxFileKB";
inline constexpr const char* MaxElements = "MaxElements";
inline constexpr const char* MinBytesPerSecond = "MinBytesPerSecond";
inline constexpr const char* MaxPathSegments = "MaxPathSegments";
inline constexpr const char* MaxSegmentRepeats = "MaxSegmentRepeats";
}  // namespace keys

inline constexpr const char* kSetupSection = "Setup";
// Longest text a string setting yields, as from a 260-byte buffer.
inline constexpr std::size_t kMaxSettingText = 259;

// Each key's default; "DownloadFolder" defaults to DefaultDownloadFolder().
namespace defaults {
inline constexpr int NeededKB = 10000;
inline constexpr int FileTypesArea = 0;
inline constexpr int InternetArea = 0;
inline constexpr int NumberOfTreads = 10;
inline constexpr int ReferDepth = 2;
inline constexpr int ShutAtterDownLoad = 0;
inline constexpr int DiscAtterDownLoad = 0;
inline constexpr int m_EndPerTime = 0;
inline constexpr int m_Hour = 7;
inline constexpr int m_Min = 30;
inline constexpr int TimeOut = 1000;
inline constexpr int Delay = 1000;
inline constexpr int RetryNumder = 2;
inline constexpr int CodePage = 0;
inline constexpr int VidSponsor = 1;
inline constexpr int IsDebug = 0;
inline constexpr int FollowStyleSheets = 0;
// Limits against servers that never finish: one hour per transfer, an answer just under the
// 2 GB a stored size can record, a million elements per download (0 lifts a limit).
inline constexpr int TransferTimeOut = 3600;
inline constexpr int MaxFileKB = 2097151;
inline constexpr int MaxElements = 1000000;
// A body slower than this many bytes a second over a connect time-out fails (0: one byte).
inline constexpr int MinBytesPerSecond = 256;
// Addresses that only a trap names: more path segments than this, or one segment or run of
// segments repeated more often than this in a row (0 lifts either).
inline constexpr int MaxPathSegments = 32;
inline constexpr int MaxSegmentRepeats = 3;
}  // namespace defaults

// Path of the settings file: the override set below, else $TRAWLIX_INI, else
// $XDG_CONFIG_HOME/Trawlix/dnld.ini, else ~/.config/Trawlix/dnld.ini.
std::string SettingsFilePath();
// The command line's --settings; "" clears the override.
void SetSettingsFilePath(std::string path);

// The key's value in section "Setup", read afresh from the file. A missing file, key or empty
// value gives defaultValue. Otherwise the integer is read as its leading sign and decimal
// digits ("12abc" is 12, "abc" is 0); beyond the range of int it stops at INT_MAX or INT_MIN.
int GetSetupInt(const std::string& key, int defaultValue);
// GetSetupInt for a key with a range: a value outside low to high gives defaultValue, and
// problem then says so for the user ("" when the value was in range).
int GetSetupIntInRange(const std::string& key, int defaultValue, int low, int high,
                       std::string& problem);
// The value, or defaultValue when the file or key is missing; at most kMaxSettingText bytes,
// cut before a UTF-8 sequence that would not fit whole.
std::string GetSetupString(const std::string& key, const std::string& defaultValue);

// Write one key into section "Setup" (integers as "%d"), creating the file and its folder when
// missing. False when the file could not be written; the old file is then unchanged.
bool WriteSetupInt(const std::string& key, int value);
bool WriteSetupString(const std::string& key, const std::string& value);

// ~/Downloads/Trawlix/, or "Trawlix/" under the XDG_DOWNLOAD_DIR named in
// $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/user-dirs.dirs); always ending in '/'.
std::string DefaultDownloadFolder();

// Every key the settings sheet carries, with the defaults above: the sixteen of the table,
// then the keys added since, in the order the sheet reads and writes them.
struct SetupValues {
    std::string DownloadFolder = DefaultDownloadFolder();
    int NeededKB = defaults::NeededKB;
    int FileTypesArea = defaults::FileTypesArea;
    int InternetArea = defaults::InternetArea;
    int NumberOfTreads = defaults::NumberOfTreads;
    int ReferDepth = defaults::ReferDepth;
    int ShutAtterDownLoad = defaults::ShutAtterDownLoad;
    int DiscAtterDownLoad = defaults::DiscAtterDownLoad;
    int m_EndPerTime = defaults::m_EndPerTime;
    int m_Hour = defaults::m_Hour;
    int m_Min = defaults::m_Min;
    int TimeOut = defaults::TimeOut;
    int Delay = defaults::Delay;
    int RetryNumder = defaults::RetryNumder;
    int CodePage = defaults::CodePage;
    int VidSponsor = defaults::VidSponsor;
    int FollowStyleSheets = defaults::FollowStyleSheets;

    bool operator==(const SetupValues&) const = default;
};

// Every key of SetupValues from one reading of the file, each with its default.
SetupValues ReadAllSetup();
// Writes every key of SetupValues, in the order above, in one replacement of the file. Values
// are written as given ("NumberOfTreads" is not limited here).
bool WriteAllSetup(const SetupValues& values);
