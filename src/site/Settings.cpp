// SPDX-License-Identifier: MIT
#include "site/Settings.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "site/IniFile.h"

namespace {

// Reads and writes the settings one key at a time or as a whole set, going back to the file on
// every call and caching no values. A getter loads a fresh IniFile and turns the stored text into
// an int or a length-limited string, or falls back to a default. Writers all pass through
// ChangeSettings, which holds g_writeMutex while it loads, edits and saves. The path is worked out
// anew for each load, and g_pathMutex guards only the override. Writers take g_writeMutex first
// and g_pathMutex inside it, so code holding g_pathMutex must not start a write.
std::mutex g_pathMutex;
std::string g_pathOverride;

// Serialises this process's writers: each one reads the file, changes it and renames a new
// copy into place, and two interleaved ones would drop the other's key.
std::mutex g_writeMutex;

// getenv gives null for an unset name, from which no std::string may be built. Unset and
// set-but-empty both come back as "", so callers need only test empty().
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Adds a slash only where one is missing: "/a" and "/a/" with "b" both give "/a/b". An empty
// folder gets none, so the name stays relative instead of landing in the root.
std::string Join(std::string folder, std::string_view name) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + std::string(name);
}

std::string HomeFolder() {
    std::string home = Environment("HOME");
    if (!home.empty()) return home;
    // sysconf answers -1 when the system names no limit, hence the fixed size for that case.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r can return 0 with found null when the user has no entry, so both are tested.
    // pw_dir points into buffer and must be copied before buffer goes out of scope.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir)
        home = found->pw_dir;
    return home;
}

// $XDG_CONFIG_HOME when it is an absolute path (a relative one is to be ignored), else
// ~/.config; "" when there is no home folder either.
std::string ConfigFolder() {
    std::string config = Environment("XDG_CONFIG_HOME");
    if (!config.empty() && config.front() == '/') return config;
    const std::string home = HomeFolder();
    return home.empty() ? "" : Join(home, ".config");
}

// The value of XDG_DOWNLOAD_DIR in user-dirs.dirs, a shell fragment of lines like
// XDG_DOWNLOAD_DIR="$HOME/Downloads"; the last assignment wins. "" when absent.
std::string UserDownloadFolder(const std::string& home) {
    const std::string config = ConfigFolder();
    if (config.empty()) return "";
    // A file that cannot be opened leaves the stream failed, so the loop does not run and the
    // result is "".
    std::ifstream in(Join(config, "user-dirs.dirs"));
    constexpr std::string_view kName = "XDG_DOWNLOAD_DIR=";
    std::string found;
    std::string line;
    while (std::getline(in, line)) {
        std::string_view text = line;
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        if (!text.starts_with(kName)) continue;
        text.remove_prefix(kName.size());
        std::string value;
        if (text.starts_with('"')) {
            // Runs to the closing quote or the end of the line. A backslash is dropped and the
            // character after it taken literally, so \" does not end the value.
            for (std::size_t i = 1; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\' && i + 1 < text.size()) ++i;
                value += text[i];
            }
        } else {
            value = text.substr(0, text.find_first_of(" \t\r"));
        }
        // With home "/home/u", "$HOME/Downloads" becomes "/home/u" plus "/Downloads". The test of
        // the sixth character keeps a longer name such as "$HOMER/x" from being expanded.
        if (value.starts_with("$HOME") && (value.size() == 5 || value[5] == '/')) {
            if (home.empty()) continue;
            value = home + value.substr(5);
        }
        // An empty or relative value is passed over, leaving the last absolute one in force.
        if (value.starts_with('/')) found = value;
    }
    return found;
}

std::optional<std::string> ReadSetup(const IniFile& file, const std::string& key) {
    return file.Get(kSetupSection, key);
}

// Leading blanks, an optional sign and the decimal digits after it; 0 when there are none.
int LeadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // One more than INT_MAX, the magnitude of INT_MIN. Clamping at each digit keeps the product
    // far inside long long however many digits follow: "99999999999" stops at 2147483648, which
    // becomes INT_MAX, or INT_MIN after a minus sign.
    constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
    long long magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        magnitude = std::min(kLimit, magnitude * 10 + (text[i] - '0'));
    if (negative) return static_cast<int>(-magnitude);
    return static_cast<int>(std::min<long long>(magnitude, INT_MAX));
}

// An entry with nothing after '=' counts as missing here, whereas TextValue returns it as an empty
// string.
int IntValue(const IniFile& file, const std::string& key, int defaultValue) {
    const std::optional<std::string> text = ReadSetup(file, key);
    if (!text || text->empty()) return defaultValue;
    return LeadingInteger(*text);
}

int IntValue(const IniFile& file, const IntSetting& row) {
    return IntValue(file, row.key, row.defaultValue);
}

std::string CutText(std::string text) {
    if (text.size() <= kMaxSettingText) return text;
    // text[cut] is the first byte dropped. If a two-byte character fills bytes 258 and 259, byte
    // 259 is a continuation byte, so cut steps back to 258 and the whole character goes. Three
    // steps suffice, since a UTF-8 character has at most three continuation bytes.
    std::size_t cut = kMaxSettingText;
    // A UTF-8 continuation byte at the cut belongs to a character begun before it.
    for (int back = 0;
         back < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++back)
        --cut;
    text.resize(cut);
    return text;
}

// The default is a function so that its cost, such as the lookups in DefaultDownloadFolder, arises
// only when the key is missing. It is cut to the same length as a stored text.
std::string TextValue(const IniFile& file, const std::string& key,
                      const std::function<std::string()>& defaultValue) {
    std::optional<std::string> text = ReadSetup(file, key);
    return CutText(text ? std::move(*text) : defaultValue());
}

// Any load error yields an empty IniFile, so readers then see their defaults.
IniFile LoadSettings() {
    std::error_code ignored;
    return IniFile::Load(SettingsFilePath(), ignored);
}

bool ChangeSettings(const std::function<bool(IniFile&)>& change) {
    std::lock_guard lock(g_writeMutex);
    const std::string path = SettingsFilePath();
    std::error_code ec;
    IniFile file = IniFile::Load(path, ec);
    // Rewriting a file that exists but cannot be read would throw its content away.
    if (ec && ec != std::errc::no_such_file_or_directory) return false;
    if (!change(file)) return false;
    // Header lines may carry credentials (Authorization, Cookie): a file that holds some is
    // its owner's only.
    const std::optional<std::string> headers = ReadSetup(file, setting::ExtraHeaders.key);
    return file.Save(path, headers && !headers->empty());
}

}  // namespace

std::string SettingsFilePath() {
    {
        // The block frees the mutex before the environment is consulted; the override is copied
        // out while still locked.
        std::lock_guard lock(g_pathMutex);
        if (!g_pathOverride.empty()) return g_pathOverride;
    }
    std::string path = Environment("TRAWLIX_INI");
    if (!path.empty()) return path;
    const std::string config = ConfigFolder();
    return config.empty() ? "" : Join(config, "Trawlix/dnld.ini");
}

void SetSettingsFilePath(std::string path) {
    std::lock_guard lock(g_pathMutex);
    g_pathOverride = std::move(path);
}

int GetSetupInt(const std::string& key, int defaultValue) {
    return IntValue(LoadSettings(), key, defaultValue);
}

int GetSetupIntInRange(const std::string& key, int defaultValue, int low, int high,
                       std::string& problem) {
    return ValueInRange(key, GetSetupInt(key, defaultValue), defaultValue, low, high, problem);
}

int ValueInRange(const std::string& key, int value, int defaultValue, int low, int high,
                 std::string& problem) {
    problem.clear();
    if (value >= low && value <= high) return value;
    problem = "the setting \"" + key + "\" is " + std::to_string(value) + ", outside " +
              std::to_string(low) + (high == INT_MAX ? " and up" : " to " + std::to_string(high)) +
              ": " + std::to_string(defaultValue) + " is used instead";
    return defaultValue;
}

int GetSetupInt(const IntSetting& row) {
    return GetSetupInt(row.key, row.defaultValue);
}

int GetSetupIntInRange(const IntSetting& row, std::string& problem) {
    return GetSetupIntInRange(row.key, row.defaultValue, row.low, row.high, problem);
}

int ValueInRange(const IntSetting& row, int value, std::string& problem) {
    return ValueInRange(row.key, value, row.defaultValue, row.low, row.high, problem);
}

std::string GetSetupString(const std::string& key, const std::string& defaultValue) {
    return TextValue(LoadSettings(), key, [&] { return defaultValue; });
}

std::string GetSetupText(const std::string& key, const std::string& defaultValue) {
    const std::optional<std::string> text = ReadSetup(LoadSettings(), key);
    return text ? *text : defaultValue;
}

bool WriteSetupInt(const std::string& key, int value) {
    return WriteSetupString(key, std::to_string(value));
}

bool WriteSetupString(const std::string& key, const std::string& value) {
    return ChangeSettings([&](IniFile& file) { return file.Set(kSetupSection, key, value); });
}

std::string DefaultDownloadFolder() {
    const std::string home = HomeFolder();
    // The result is "" when no usable entry was found, which leads to the plain "Downloads" folder
    // below.
    std::string folder = UserDownloadFolder(home);
    // Without any home folder the copies go below the working directory, never the root.
    if (folder.empty()) folder = home.empty() ? "Downloads" : Join(home, "Downloads");
    return Join(folder, "Trawlix/");
}

SetupValues ReadAllSetup() {
    const IniFile file = LoadSettings();
    SetupValues v;
    v.DownloadFolder = TextValue(file, setting::DownloadFolder.key, DefaultDownloadFolder);
    v.NeededKB = IntValue(file, setting::NeededKB);
    v.FileTypesArea = IntValue(file, setting::FileTypesArea);
    v.InternetArea = IntValue(file, setting::InternetArea);
    v.NumberOfTreads = IntValue(file, setting::NumberOfTreads);
    v.ReferDepth = IntValue(file, setting::ReferDepth);
    v.ShutAtterDownLoad = IntValue(file, setting::ShutAtterDownLoad);
    v.DiscAtterDownLoad = IntValue(file, setting::DiscAtterDownLoad);
    v.m_EndPerTime = IntValue(file, setting::m_EndPerTime);
    v.m_Hour = IntValue(file, setting::m_Hour);
    v.m_Min = IntValue(file, setting::m_Min);
    v.TimeOut = IntValue(file, setting::TimeOut);
    v.Delay = IntValue(file, setting::Delay);
    v.RetryNumder = IntValue(file, setting::RetryNumder);
    v.CodePage = IntValue(file, setting::CodePage);
    v.VidSponsor = IntValue(file, setting::VidSponsor);
    v.FollowStyleSheets = IntValue(file, setting::FollowStyleSheets);
    v.PageRequisites = IntValue(file, setting::PageRequisites);
    v.FollowRobots = IntValue(file, setting::FollowRobots);
    v.MaxRetryWaitSeconds = IntValue(file, setting::MaxRetryWaitSeconds);
    v.MaxPerServer = IntValue(file, setting::MaxPerServer);
    v.MaxKBPerSecond = IntValue(file, setting::MaxKBPerSecond);
    v.MaxSiteMB = IntValue(file, setting::MaxSiteMB);
    v.MaxMinutes = IntValue(file, setting::MaxMinutes);
    v.Rules = ReadSetup(file, setting::Rules.key).value_or("");
    v.RenderScripts = IntValue(file, setting::RenderScripts);
    v.CookieFile = TextValue(file, setting::CookieFile.key, [] { return std::string(); });
    v.ExtraHeaders = ReadSetup(file, setting::ExtraHeaders.key).value_or("");
    return v;
}

bool WriteAllSetup(const SetupValues& v) {
    const std::pair<const char*, int> numbers[] = {
        {setting::NeededKB.key, v.NeededKB},
        {setting::FileTypesArea.key, v.FileTypesArea},
        {setting::InternetArea.key, v.InternetArea},
        {setting::NumberOfTreads.key, v.NumberOfTreads},
        {setting::ReferDepth.key, v.ReferDepth},
        {setting::ShutAtterDownLoad.key, v.ShutAtterDownLoad},
        {setting::DiscAtterDownLoad.key, v.DiscAtterDownLoad},
        {setting::m_EndPerTime.key, v.m_EndPerTime},
        {setting::m_Hour.key, v.m_Hour},
        {setting::m_Min.key, v.m_Min},
        {setting::TimeOut.key, v.TimeOut},
        {setting::Delay.key, v.Delay},
        {setting::RetryNumder.key, v.RetryNumder},
        {setting::CodePage.key, v.CodePage},
        {setting::VidSponsor.key, v.VidSponsor},
        {setting::FollowStyleSheets.key, v.FollowStyleSheets},
        {setting::PageRequisites.key, v.PageRequisites},
        {setting::FollowRobots.key, v.FollowRobots},
        {setting::MaxRetryWaitSeconds.key, v.MaxRetryWaitSeconds},
        {setting::MaxPerServer.key, v.MaxPerServer},
        {setting::MaxKBPerSecond.key, v.MaxKBPerSecond},
        {setting::MaxSiteMB.key, v.MaxSiteMB},
        {setting::MaxMinutes.key, v.MaxMinutes},
        {setting::RenderScripts.key, v.RenderScripts},
    };
    return ChangeSettings([&](IniFile& file) {
        bool ok = file.Set(kSetupSection, setting::DownloadFolder.key, v.DownloadFolder);
        for (const auto& [key, value] : numbers)
            ok = ok && file.Set(kSetupSection, key, std::to_string(value));
        return ok && file.Set(kSetupSection, setting::Rules.key, v.Rules) &&
               file.Set(kSetupSection, setting::CookieFile.key, v.CookieFile) &&
               file.Set(kSetupSection, setting::ExtraHeaders.key, v.ExtraHeaders);
    });
}
