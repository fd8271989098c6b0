// SPDX-License-Identifier: MIT
#include "cli/CliOptions.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "engine/Globals.h"
#include "engine/RequestHeaders.h"
#include "engine/RuleList.h"
#include "site/Settings.h"

namespace {

// Decimal digits only: no sign, no blanks. Values beyond int read as the int maximum.
std::optional<long long> ParseNumber(const std::string& text) {
    // This test must come before from_chars, which would accept a leading minus; "-3", "+3" and "
    // 3" all end here.
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too long even for long long, such as twenty nines, counts as the int maximum, so
    // --threads can still clamp it to its limit instead of refusing it.
    if (ec == std::errc::result_out_of_range) return std::numeric_limits<int>::max();
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return std::min<long long>(value, std::numeric_limits<int>::max());
}

constexpr long long kIntMax = std::numeric_limits<int>::max();

// One row per numeric option. The member pointer names the CliOptions field to fill, so a single
// piece of code checks and stores them all, and a new option needs only a new row and its usage
// text.
struct NumberOption {
    const char* name;
    std::optional<int> CliOptions::*field;
    long long min;
    long long max;
    bool clampAbove;  // above max is used as max instead of refused
    // Wording for the error message only; nothing derives it from min and max, so it must change
    // together with them.
    const char* range;
};

const NumberOption kNumberOptions[] = {
    {"--threads", &CliOptions::threads, 0, kMaxWorkers, true,
     "a number from 0 (0 means 1, above 16 means 16)"},
    {"--area", &CliOptions::area, 0, 2, false, "0, 1 or 2"},
    {"--types", &CliOptions::types, 0, 2, false, "0, 1 or 2"},
    {"--depth", &CliOptions::depth, 0, 65535, false, "a number from 0 to 65535"},
    {"--codepage", &CliOptions::codePage, 0, 2, false, "0, 1 or 2"},
    {"--port", &CliOptions::port, 0, 65535, false, "a number from 0 to 65535"},
    {"--max-retry-wait", &CliOptions::maxRetryWait, 0, kIntMax, false, "a number of seconds"},
    {"--max-per-server", &CliOptions::maxPerServer, 0, kIntMax, false, "a number from 0"},
    {"--max-kb-per-second", &CliOptions::maxKBPerSecond, 0, kIntMax, false, "a number from 0"},
    {"--max-site-mb", &CliOptions::maxSiteMB, 0, kIntMax, false, "a number from 0"},
    {"--max-minutes", &CliOptions::maxMinutes, 0, kIntMax, false, "a number from 0"},
};

// Options that add a rule to the list: the prefix put before the value.
struct RuleOption {
    const char* name;
    const char* prefix;
};

const RuleOption kRuleOptions[] = {{"--rule", ""}, {"--include", "+"}, {"--exclude", "-"}};

// The same scheme for options that take text; their values are stored as given, with the extra
// folder checks in ParseCliOptions.
struct TextOption {
    const char* name;
    std::optional<std::string> CliOptions::*field;
};

const TextOption kTextOptions[] = {
    {"--settings", &CliOptions::settingsFile},
    {"--folder", &CliOptions::folder},
    {"--open", &CliOptions::openFile},
    {"--save", &CliOptions::saveFile},
    {"--export", &CliOptions::exportFolder},
    {"--serve", &CliOptions::serveFolder},
    {"--report", &CliOptions::reportFile},
    {"--cookies", &CliOptions::cookies},
    {"--save-cookies", &CliOptions::saveCookies},
    {"--user", &CliOptions::user},
    {"--password-file", &CliOptions::passwordFile},
};

}  // namespace

CliParseResult ParseCliOptions(const std::vector<std::string>& args) {
    CliParseResult result;
    CliOptions& options = result.options;
    auto fail = [&](std::string message) {
        if (result.error.empty()) result.error = std::move(message);
    };

    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            if (options.url) {
                fail("more than one URL: " + arg);
            } else {
                options.url = arg;
            }
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help") {
            options.help = true;
            continue;
        }
        if (arg == "--version") {
            options.version = true;
            continue;
        }
        if (arg == "--quiet") {
            options.quiet = true;
            continue;
        }
        if (arg == "--no-robots") {
            options.noRobots = true;
            continue;
        }
        if (arg == "--css") {
            options.css = true;
            continue;
        }
        // The value only after '=': "--render URL" keeps its URL.
        if (arg == "--render" || arg.starts_with("--render=")) {
            const std::string value = arg == "--render" ? "1" : arg.substr(9);
            if (value == "0" || value == "1" || value == "2")
                options.render = value[0] - '0';
            else
                fail("--render takes 0, 1 or 2: " + arg);
            continue;
        }
        if (arg == "--no-requisites") {
            options.noRequisites = true;
            continue;
        }
        if (arg == "--keep-queries") {
            options.keepQueries = true;
            continue;
        }
        if (arg == "--ask-password") {
            options.askPassword = true;
            continue;
        }

        std::string name = arg;
        std::optional<std::string> value;
        if (const auto eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        const TextOption* text = nullptr;
        for (const auto& option : kTextOptions)
            if (name == option.name) text = &option;
        const NumberOption* number = nullptr;
        for (const auto& option : kNumberOptions)
            if (name == option.name) number = &option;
        const RuleOption* rule = nullptr;
        for (const auto& option : kRuleOptions)
            if (name == option.name) rule = &option;
        const bool why = name == "--why";
        const bool header = name == "--header";
        if (!text && !number && !rule && !why && !header) {
            fail("unknown option: " + arg);
            continue;
        }
        if (!value) {
            if (i + 1 >= args.size()) {
                fail(name + " needs a value");
                continue;
            }
            value = args[++i];
        }
        if (why) {
            options.why = *value;
            continue;
        }
        if (header) {
            if (std::string problem = ExtraHeaderProblem(*value); !problem.empty()) {
                fail(name + ": " + problem);
                continue;
            }
            options.headers.push_back(*value);
            continue;
        }
        if (rule) {
            const std::string written = rule->prefix + *value;
            if (const std::string problem = RuleList::RuleProblem(written); !problem.empty()) {
                fail(name + ": " + problem);
                continue;
            }
            options.rules.push_back(written);
            continue;
        }
        if (text) {
            if (value->empty()) {
                fail(name + " needs a value");
                continue;
            }
            // The settings store keeps at most kMaxSettingText bytes of a folder; a longer one
            // would silently name another folder.
            if (text->field == &CliOptions::folder && value->size() > kMaxSettingText) {
                fail(name + " is longer than " + std::to_string(kMaxSettingText) + " bytes");
                continue;
            }
            // The folder travels to the download through the settings file, whose lines
            // cannot carry a line break.
            if (text->field == &CliOptions::folder &&
                value->find_first_of("\r\n") != std::string::npos) {
                fail(name + " cannot hold a line break");
                continue;
            }
            options.*(text->field) = *value;
            continue;
        }
        const auto parsed = ParseNumber(*value);
        if (!parsed || *parsed < number->min || (*parsed > number->max && !number->clampAbove)) {
            fail(name + " takes " + number->range + ", not \"" + *value + "\"");
            continue;
        }
        options.*(number->field) = static_cast<int>(std::min(*parsed, number->max));
    }

    if (result.error.empty() && options.serveFolder &&
        (options.url || options.openFile || options.exportFolder || options.saveFile))
        fail("--serve takes a folder and --port N only, no URL, --open, --export or --save");
    if (result.error.empty() && options.port && !options.serveFolder)
        fail("--port goes with --serve DIR");
    if (result.error.empty() && !options.help && !options.version && !options.url && !options.why &&
        !options.openFile && !options.serveFolder)
        fail("no start address: give a URL or --open FILE");
    if (result.error.empty() && options.exportFolder && (!options.openFile || options.url))
        fail("--export takes --open FILE and no URL");
    if (result.error.empty() && options.exportFolder && options.saveFile)
        fail("--export does not fetch anything, so there is nothing to --save");
    if (result.error.empty() && options.exportFolder && options.reportFile)
        fail("--export does not fetch anything, so there is nothing to --report");
    if (result.error.empty() && options.user && !options.passwordFile && !options.askPassword)
        fail("--user takes its password from --password-file FILE or --ask-password");
    if (result.error.empty() && !options.user && (options.passwordFile || options.askPassword))
        fail("a password needs the user name it goes with: --user NAME");
    if (result.error.empty() && options.passwordFile && options.askPassword)
        fail("--password-file and --ask-password exclude each other");
    if (options.help || options.version) result.error.clear();
    return result;
}

std::string CliUsage() {
    return "Usage: trawlix-cli [options] [URL]\n"
           "Copies the site at URL into the download folder.\n"
           "\n"
           "  --settings FILE   the INI file to read (default: the user's dnld.ini, or "
           "TRAWLIX_INI)\n"
           "  --folder DIR      download folder          (overrides \"DownloadFolder\")\n"
           "  --threads N       number of workers        (overrides \"NumberOfTreads\"; 0 means "
           "1,\n"
           "                    above 16 means 16)\n"
           "  --area 0|1|2      download area            (overrides \"InternetArea\")\n"
           "  --types 0|1|2     kinds of files           (overrides \"FileTypesArea\")\n"
           "  --depth N         steps away from the start server in area 2 (overrides "
           "\"ReferDepth\")\n"
           "  --codepage 0|1|2  Accept-Charset choice    (overrides \"CodePage\")\n"
           "  --open FILE       open a saved site document (.tlx) and bring the copy up to date\n"
           "  --save FILE       write the site document to FILE when the download ends or is "
           "interrupted\n"
           "  --report FILE     write one JSON line per element of the run to FILE: its url, "
           "status\n"
           "                    (new, changed, unchanged, gone or failed), local path and "
           "bytes;\n"
           "                    with --render also how each page was rendered and what only "
           "the\n"
           "                    scripts found, and a last line of the totals\n"
           "  --css             follow references in style sheets (sets \"FollowStyleSheets\")\n"
           "  --no-requisites   fetch only what the area and kinds allow, not everything the "
           "pages\n"
           "                    need to display (sets \"PageRequisites\" to 0)\n"
           "  --keep-queries    an address with a query is an element of its own (sets "
           "\"KeepQueries\")\n"
           "  --render[=1|2]    run each page's scripts in trawlix-render and follow what they "
           "load\n"
           "                    and link (1), and store the rendered page too (2) (overrides\n"
           "                    \"RenderScripts\")\n"
           "  --export DIR      with --open: write a copy of the stored site into DIR that a "
           "browser\n"
           "                    opens from the disk, and fetch nothing\n"
           "  --serve DIR       serve the copy in DIR (an export or a mirror) to browsers on this\n"
           "                    machine, read-only, until Ctrl+C; fetch nothing\n"
           "  --port N          with --serve: the port on 127.0.0.1 (default: a free one)\n"
           "  --cookies FILE    load cookies from FILE, in the Netscape cookie-file format "
           "(overrides\n"
           "                    \"CookieFile\")\n"
           "  --save-cookies FILE  write the cookies at the end of the download to FILE "
           "(mode 0600)\n"
           "  --user NAME       user name for HTTP Basic and Digest authentication with the "
           "start\n"
           "                    server; the password comes from --password-file FILE (its "
           "first line)\n"
           "                    or --ask-password (asked on the terminal)\n"
           "  --header LINE     add \"Name: value\" to every HTTP request; may be repeated "
           "(overrides\n"
           "                    \"ExtraHeaders\"); Host, If-Modified-Since and "
           "Accept-Charset are refused\n"
           "  --no-robots       copy what robots.txt and nofollow pages refuse "
           "(\"FollowRobots\" 0)\n"
           "  --rule R          a take (+PATTERN, +type:MIME) or leave (-PATTERN, -type:MIME)\n"
           "                    rule; repeatable, the last matching rule decides (replaces "
           "\"Rules\")\n"
           "  --include P       the rule +P;  --exclude P  the rule -P\n"
           "  --max-per-server N     workers busy on one server at once, 0 no cap\n"
           "  --max-kb-per-second N  receive rate of the whole download, 0 no cap\n"
           "  --max-retry-wait N     longest wait given to a 429 or 503 answer, in seconds\n"
           "  --max-site-mb N   stop after N MB received; --max-minutes N  stop after N minutes\n"
           "  --why ADDRESS     print how ADDRESS would be decided by this download (the URL is\n"
           "                    its start) and fetch nothing but robots.txt\n"
           "  --quiet           no progress display\n"
           "  --help, --version\n"
           "\n"
           "Areas: 0 this address and below, 1 this server, 2 all references.\n"
           "Kinds of files: 0 text only, 1 text and graphics, 2 all files.\n"
           "Exit status: 0 when the download (or export) ran to its end, 1 when the site "
           "document\ncould not be read or written or the export could not be written, 2 for a "
           "usage error\n(also a start address, download folder or --save file that cannot be "
           "used), 3 when the\nstart address could not be stored or an element failed for the "
           "network or the local disk\n(a full disk included), 130 (143) when stopped by SIGINT "
           "(SIGTERM).\n";
}
