// SPDX-License-Identifier: MIT
#include "site/FileMessages.h"

#include <cerrno>

std::string WriteFailureMessage(const std::error_code& error, const std::string& path) {
    switch (error.value()) {
        case ENOSPC:
        case EDQUOT:
            return "Destination disk drive is full.";
        case EACCES:
        case EPERM:
        case EROFS:
            return "Access to " + path + " was denied.";
        default:
            return "An error occurred while writing " + path + ": " + error.message() + ".";
    }
}

std::string ReadFailureMessage(const std::error_code& error, const std::string& path) {
    switch (error.value()) {
        case ENOENT:
        case ENOTDIR:
            return path + " was not found.";
        case EACCES:
        case EPERM:
            return "Access to " + path + " was denied.";
        default:
            return "An error occurred while reading " + path + ": " + error.message() + ".";
    }
}
