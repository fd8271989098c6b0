// SPDX-License-Identifier: MIT
#include "cli/PasswordInput.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/WholeFile.h"
#include "cli/StopSignal.h"
#include "site/FileMessages.h"

namespace {

// How soon a stop signal ends the password prompt.
constexpr int kStopCheckMs = 100;

std::string FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

std::string ReadPasswordFile(const std::string& path, std::string& password, std::string& warning) {
    std::string text;
    if (const std::error_code error = ReadWholeFile(path, text))
        return ReadFailureMessage(error, path);
    password = FirstLine(text);
    std::fill(text.begin(), text.end(), '\0');
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && (info.st_mode & 077) != 0)
        warning = "the password file " + path + " may be read by other users (chmod 600 it)";
    return "";
}

std::string AskPassword(const std::string& prompt, std::string& password) {
    const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return "--ask-password needs a terminal: " + std::string(std::strerror(errno));
    termios old{};
    const bool isTerminal = ::tcgetattr(fd, &old) == 0;
    if (isTerminal) {
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    [[maybe_unused]] const ssize_t shown = ::write(fd, prompt.data(), prompt.size());
    // Ctrl+C and SIGTERM are caught by then and restart a read: the wait for a key looks
    // at them itself, or the prompt would stay until Enter and the copy then stop at once.
    const int stopsBefore = StopSignal::Count();
    std::string line;
    std::string error;
    char c = 0;
    for (;;) {
        if (StopSignal::Count() != stopsBefore) {
            error = "stopped at the password prompt";
            break;
        }
        pollfd ready = {fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, kStopCheckMs);
        if (polled == 0 || (polled < 0 && errno == EINTR)) continue;
        const ssize_t n = polled < 0 ? -1 : ::read(fd, &c, 1);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n == 1 && c != '\n') {
            line += c;
            continue;
        }
        // End of input (Ctrl+D) or a terminal gone is no answer; an empty line is an empty
        // password.
        if (n != 1 && line.empty()) error = "--ask-password: no password was typed";
        break;
    }
    if (!error.empty()) {
        [[maybe_unused]] const ssize_t ended = ::write(fd, "\n", 1);
    }
    if (isTerminal) ::tcsetattr(fd, TCSAFLUSH, &old);
    ::close(fd);
    if (!error.empty()) {
        std::fill(line.begin(), line.end(), '\0');
        return error;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    password = std::move(line);
    return "";
}
