// SPDX-License-Identifier: MIT
// The desktop program answers --help and --version on the terminal without a display: the
// toolkit would abort at start without one.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct Answer {
    int status = -1;
    std::string out;
};

Answer RunProgram(const std::string& environment, const std::string& argument) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                environment + " '" + std::string(TRAWLIX_GUI_PATH) + "' " +
                                argument + " 2>&1";
    Answer answer;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return answer;
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        answer.out.append(buffer, n);
    const int status = ::pclose(pipe);
    answer.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return answer;
}

Answer RunWithoutDisplay(const std::string& argument) {
    return RunProgram("", argument);
}

TEST(TerminalAnswer, HelpAndVersionNeedNoDisplay) {
    const struct {
        std::string argument;
        std::string expectedStart;
    } cases[] = {
        {"--version", "trawlix " TRAWLIX_VERSION "\n"},
        {"--help", "Usage: trawlix [FILE.tlx]\n"},
        {"some.tlx --help", "Usage: trawlix [FILE.tlx]\n"},
    };
    for (const auto& c : cases) {
        const Answer answer = RunWithoutDisplay(c.argument);
        EXPECT_EQ(answer.status, 0) << c.argument << ": " << answer.out;
        EXPECT_EQ(answer.out.substr(0, c.expectedStart.size()), c.expectedStart) << c.argument;
    }
}

TEST(TerminalAnswer, WithoutADisplayOneLineAndStatusOne) {
    const Answer answer = RunWithoutDisplay("");
    EXPECT_EQ(answer.status, 1) << answer.out;
    EXPECT_EQ(answer.out,
              "trawlix: cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set\n");
}

// Two-dash options are refused before the toolkit starts; one-dash options that the toolkit
// does not take are refused after it has started (here on the offscreen platform).
TEST(TerminalAnswer, UnknownOptionsAreRefusedWithOneLine) {
    const struct {
        std::string environment;
        std::string argument;
        std::string expected;
    } cases[] = {
        {"", "--bogus", "trawlix: unknown option: --bogus; see trawlix --help\n"},
        {"", "some.tlx --bogus=1", "trawlix: unknown option: --bogus=1; see trawlix --help\n"},
        {"QT_QPA_PLATFORM=offscreen", "-bogus",
         "trawlix: unknown option: -bogus; see trawlix --help\n"},
    };
    for (const auto& c : cases) {
        const Answer answer = RunProgram(c.environment, c.argument);
        EXPECT_EQ(answer.status, 2) << c.argument << ": " << answer.out;
        EXPECT_NE(answer.out.find(c.expected), std::string::npos)
            << c.argument << ": " << answer.out;
    }
}

}  // namespace
