// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <limits>
#include <string>

// The settings store: section "Setup" of the INI file "dnld.ini". There is no settings object;
// every reader goes to the file at the moment it needs a value, so a value written is seen by
// the next reader. Reads may run on any thread; a write replaces the file in one rename, so a
// reader sees the whole old file or the whole new one.

inline constexpr const char* kSetupSection = "Setup";
// Longest text a string setting yields, as from a 260-byte buffer.
inline constexpr std::size_t kMaxSettingText = 259;

// One integer setting: its key as the file spells it (matched there without regard to case),
// its default, and the range a download start accepts; a value outside the range is replaced
// by the default for that run and reported, and the file keeps it.
struct IntSetting {
    const char* key;
    int defaultValue;
    int low = 0;
    int high = std::numeric_limits<int>::max();
};

// One text setting; its default comes from a function (DownloadFolder: DefaultDownloadFolder()).
struct TextSetting {
    const char* key;
};

// Every setting, one row each. A new setting is a new row here.
namespace setting {
inline constexpr TextSetting DownloadFolder{"DownloadFolder"};
inline constexpr IntSetting NeededKB{"NeededKB", 10000};
inline constexpr IntSetting FileTypesArea{"FileTypesArea", 0, 0, 2};
inline constexpr IntSetting InternetArea{"InternetArea", 0, 0, 2};
// A start runs at most kMaxWorkers of them, whatever the file says.
inline constexpr IntSetting NumberOfTreads{"NumberOfTreads", 10};
inline constexpr IntSetting ReferDepth{"ReferDepth", 2, 0, 65535};
inline constexpr IntSetting ShutAtterDownLoad{"ShutAtterDownLoad", 0};
inline constexpr IntSetting DiscAtterDownLoad{"DiscAtterDownLoad", 0};
inline constexpr IntSetting m_EndPerTime{"m_EndPerTime", 0};
inline constexpr IntSetting m_Hour{"m_Hour", 7};
inline constexpr IntSetting m_Min{"m_Min", 30};
inline constexpr IntSetting TimeOut{"TimeOut", 1000};
inline constexpr IntSetting Delay{"Delay", 1000};
inline constexpr IntSetting RetryNumder{"RetryNumder", 2};
inline constexpr IntSetting CodePage{"CodePage", 0, 0, 2};
inline constexpr IntSetting VidSponsor{"VidSponsor", 1};
inline constexpr IntSetting IsDebug{"IsDebug", 0};
inline constexpr IntSetting FollowStyleSheets{"FollowStyleSheets", 0};
// What a stored page needs to display is fetched with it, so that a copy looks like the site.
inline constexpr IntSetting PageRequisites{"PageRequisites", 1, 0, 1};
// Answers are asked for compressed (gzip, br, zstd) and stored decoded; 0 asks for none.
inline constexpr IntSetting Compression{"Compression", 1, 0, 1};
// Queries are cut off references; 1 keeps them, each address with its query an element.
inline constexpr IntSetting KeepQueries{"KeepQueries", 0, 0, 1};
// Limits against servers that never finish: one hour per transfer, an answer just under the
// 2 GB a stored size can record, a million elements per download (0 lifts a limit).
inline constexpr IntSetting TransferTimeOut{"TransferTimeOut", 3600};
inline constexpr IntSetting MaxFileKB{"MaxFileKB", 2097151};
inline constexpr IntSetting MaxElements{"MaxElements", 1000000};
// A body slower than this many bytes a second over a connect time-out fails (0: one byte).
inline constexpr IntSetting MinBytesPerSecond{"MinBytesPerSecond", 256};
// Addresses that only a trap names: more path segments than this, or one segment or run of
// segments repeated more often than this in a row (0 lifts either).
inline constexpr IntSetting MaxPathSegments{"MaxPathSegments", 32};
inline constexpr IntSetting MaxSegmentRepeats{"MaxSegmentRepeats", 3};
// A cookie file in the Netscape format that every download starts from ("": none).
inline constexpr TextSetting CookieFile{"CookieFile"};
// Extra request header lines, each ended by the two characters "\n" (RequestHeaders.h).
inline constexpr TextSetting ExtraHeaders{"ExtraHeaders"};
// A polite copy: robots.txt and meta robots obeyed, a server's wait honoured up to two
// minutes; no cap on workers per server, rate, size or time unless asked (0).
inline constexpr IntSetting FollowRobots{"FollowRobots", 1, 0, 1};
inline constexpr IntSetting MaxRetryWaitSeconds{"MaxRetryWaitSeconds", 120};
inline constexpr IntSetting MaxPerServer{"MaxPerServer", 0};
inline constexpr IntSetting MaxKBPerSecond{"MaxKBPerSecond", 0};
// Take and leave rules, one line ("" none); longer than other texts, see GetSetupText.
inline constexpr TextSetting Rules{"Rules"};
inline constexpr IntSetting MaxSiteMB{"MaxSiteMB", 0};
inline constexpr IntSetting MaxMinutes{"MaxMinutes", 0};
// Pages that scripts build: 0 not rendered, 1 rendered for the addresses they load and link,
// 2 and stored as rendered. Pages at once in the download's renderer, and the seconds one may
// take. Without the browser engine's sandbox (as root) only on purpose: a page's scripts then
// run unconfined.
inline constexpr IntSetting RenderScripts{"RenderScripts", 0, 0, 2};
inline constexpr IntSetting RenderPages{"RenderPages", 4, 1, 16};
inline constexpr IntSetting RenderSeconds{"RenderSeconds", 15, 1, 3600};
inline constexpr IntSetting RenderWithoutSandbox{"RenderWithoutSandbox", 0, 0, 1};
}  // namespace setting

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
// The same for a row of the table.
int GetSetupInt(const IntSetting& row);
int GetSetupIntInRange(const IntSetting& row, std::string& problem);
// A value of key held elsewhere (a form not yet written) checked as GetSetupIntInRange checks
// the file's.
int ValueInRange(const std::string& key, int value, int defaultValue, int low, int high,
                 std::string& problem);
int ValueInRange(const IntSetting& row, int value, std::string& problem);
// The value, or defaultValue when the file or key is missing; at most kMaxSettingText bytes,
// cut before a UTF-8 sequence that would not fit whole.
std::string GetSetupString(const std::string& key, const std::string& defaultValue);
// A text setting read whole, for values that may pass a folder name's length ("ExtraHeaders").
std::string GetSetupText(const std::string& key, const std::string& defaultValue);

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
    int NeededKB = setting::NeededKB.defaultValue;
    int FileTypesArea = setting::FileTypesArea.defaultValue;
    int InternetArea = setting::InternetArea.defaultValue;
    int NumberOfTreads = setting::NumberOfTreads.defaultValue;
    int ReferDepth = setting::ReferDepth.defaultValue;
    int ShutAtterDownLoad = setting::ShutAtterDownLoad.defaultValue;
    int DiscAtterDownLoad = setting::DiscAtterDownLoad.defaultValue;
    int m_EndPerTime = setting::m_EndPerTime.defaultValue;
    int m_Hour = setting::m_Hour.defaultValue;
    int m_Min = setting::m_Min.defaultValue;
    int TimeOut = setting::TimeOut.defaultValue;
    int Delay = setting::Delay.defaultValue;
    int RetryNumder = setting::RetryNumder.defaultValue;
    int CodePage = setting::CodePage.defaultValue;
    int VidSponsor = setting::VidSponsor.defaultValue;
    int FollowStyleSheets = setting::FollowStyleSheets.defaultValue;
    int PageRequisites = setting::PageRequisites.defaultValue;
    int FollowRobots = setting::FollowRobots.defaultValue;
    int MaxRetryWaitSeconds = setting::MaxRetryWaitSeconds.defaultValue;
    int MaxPerServer = setting::MaxPerServer.defaultValue;
    int MaxKBPerSecond = setting::MaxKBPerSecond.defaultValue;
    int MaxSiteMB = setting::MaxSiteMB.defaultValue;
    int MaxMinutes = setting::MaxMinutes.defaultValue;
    std::string Rules;
    int RenderScripts = setting::RenderScripts.defaultValue;
    std::string CookieFile;
    std::string ExtraHeaders;  // as the file holds it: lines joined by the two characters "\n"

    bool operator==(const SetupValues&) const = default;
};

// Every key of SetupValues from one reading of the file, each with its default.
SetupValues ReadAllSetup();
// Writes every key of SetupValues, in the order above, in one replacement of the file. Values
// are written as given ("NumberOfTreads" is not limited here).
bool WriteAllSetup(const SetupValues& values);
