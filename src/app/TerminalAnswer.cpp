// SPDX-License-Identifier: MIT
#include "app/TerminalAnswer.h"

#include <cstdlib>
#include <string_view>

namespace {

constexpr std::string_view kUsage =
    "Usage: trawlix [FILE.tlx]\n"
    "Copies web sites to the local disk, with windows; trawlix-cli does the same without.\n"
    "\n"
    "  FILE.tlx     open this site document at start\n"
    "  --help       show this text and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Options of the Qt toolkit (-platform NAME, ...) are accepted too, and options of the\n"
    "browser engine after --webEngineArgs.\n"
    "Settings: $XDG_CONFIG_HOME/Trawlix/dnld.ini (or the file named by TRAWLIX_INI).\n";

}  // namespace

std::optional<int> AnswerOnTerminal(int argc, char** argv, const std::string& version,
                                    std::FILE* out, std::FILE* err) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--" || arg == "--webEngineArgs") break;
        if (arg == "--help" || arg == "-h") {
            std::fwrite(kUsage.data(), 1, kUsage.size(), out);
            return 0;
        }
        if (arg == "--version") {
            std::fprintf(out, "trawlix %s\n", version.c_str());
            return 0;
        }
    }
    // The toolkit's own options have one dash; those it does not know are refused after it
    // has taken its own (RefuseUnknownOption).
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--" || arg == "--webEngineArgs") break;
        if (arg.size() > 2 && arg.substr(0, 2) == "--") return RefuseUnknownOption(arg, err);
    }
    return std::nullopt;
}

int RefuseUnknownOption(std::string_view option, std::FILE* err) {
    std::fprintf(err, "trawlix: unknown option: %.*s; see trawlix --help\n",
                 static_cast<int>(option.size()), option.data());
    return 2;
}

std::optional<int> RefuseWithoutDisplay(std::FILE* err) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return std::nullopt;
    }
    std::fputs("trawlix: cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set\n", err);
    return 1;
}
