// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

// The command line of trawlix-cli: [options] [URL].
struct CliOptions {
    std::optional<std::string> settingsFile;  // --settings
    std::optional<std::string> folder;        // --folder, overrides "DownloadFolder"
    std::optional<int> threads;               // --threads, overrides "NumberOfTreads" (1..16)
    std::optional<int> area;                  // --area, overrides "InternetArea"
    std::optional<int> types;                 // --types, overrides "FileTypesArea"
    std::optional<int> depth;                 // --depth, overrides "ReferDepth"
    std::optional<int> codePage;              // --codepage, overrides "CodePage"
    std::optional<std::string> openFile;      // --open
    std::optional<std::string> saveFile;      // --save
    std::optional<std::string> exportFolder;  // --export: write a browsable copy, fetch nothing
    std::optional<std::string> serveFolder;   // --serve: serve a copy on 127.0.0.1, fetch nothing
    std::optional<int> port;                  // --port, with --serve (0: one the system picks)
    std::optional<std::string> reportFile;    // --report: one JSON line per element of the run
    std::optional<std::string> cookies;       // --cookies, overrides "CookieFile"
    std::optional<std::string> saveCookies;   // --save-cookies: the store written at the end
    std::optional<std::string> user;          // --user
    std::optional<std::string> passwordFile;  // --password-file: its first line
    bool askPassword = false;                 // --ask-password: asked on the terminal
    std::vector<std::string> headers;         // --header, each "Name: value"; "ExtraHeaders"
    std::optional<int> maxRetryWait;          // --max-retry-wait, overrides "MaxRetryWaitSeconds"
    std::optional<int> maxPerServer;          // --max-per-server, overrides "MaxPerServer"
    std::optional<int> maxKBPerSecond;        // --max-kb-per-second, overrides "MaxKBPerSecond"
    std::optional<int> maxSiteMB;             // --max-site-mb, overrides "MaxSiteMB"
    std::optional<int> maxMinutes;            // --max-minutes, overrides "MaxMinutes"
    // --rule R, --include P (+P) and --exclude P (-P), in order; they replace "Rules".
    std::vector<std::string> rules;
    std::optional<std::string> why;  // --why: explain how the address would be decided
    std::optional<std::string> url;
    bool noRobots = false;      // --no-robots: "FollowRobots" off
    std::optional<int> render;  // --render[=1|2], overrides "RenderScripts"
    bool css = false;           // --css: "FollowStyleSheets" on
    bool noRequisites = false;  // --no-requisites: "PageRequisites" off
    bool keepQueries = false;   // --keep-queries: "KeepQueries" on
    bool quiet = false;
    bool help = false;
    bool version = false;
};

struct CliParseResult {
    CliOptions options;
    std::string error;  // not empty: a usage error, the message to print before the usage
};

// args without the program name. "--name value" and "--name=value" both work; "--" ends the
// options. --help and --version win over every other argument, even a wrong one.
CliParseResult ParseCliOptions(const std::vector<std::string>& args);

std::string CliUsage();
