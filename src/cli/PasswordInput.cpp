// SPDX-License-Identifier: MIT
#include "cli/PasswordInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/WholeFile.h"
#include "site/FileMessages.h"

namespace {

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
    std::string line;
    char c = 0;
    for (;;) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || c == '\n') break;
        line += c;
    }
    if (isTerminal) ::tcsetattr(fd, TCSAFLUSH, &old);
    ::close(fd);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    password = std::move(line);
    return "";
}
