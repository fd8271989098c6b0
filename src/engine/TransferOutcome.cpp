// SPDX-License-Identifier: MIT
#include "engine/TransferOutcome.h"

#include <cerrno>

#include "engine/InternetErrors.h"

bool TransferOutcome::Whole() const {
    return started && remoteEnded && remoteError == 0 && localError == 0 && written == received &&
           (!expected || *expected == received);
}

FetchFailure TransferOutcome::Failure() const {
    if (localError != 0) return FetchFailure::LocalDisk;
    if (loginPage) return FetchFailure::LoginPage;
    if (left) return FetchFailure::Left;
    if (started) return Whole() ? FetchFailure::None : FetchFailure::Network;
    // No body was taken: an HTTP status or a refused FTP command is the server's answer, an
    // address that names no usable server or scheme (mailto:, file:) is never asked for, and
    // anything else is a failure to reach the server (1: the worker had no session).
    if (requestResult == kErrorInternetExtendedError || requestResult == kErrorInternetInvalidUrl ||
        requestResult == kErrorInternetUnrecognizedScheme)
        return FetchFailure::Refused;
    if (requestResult == 1 || requestResult > kErrorInternetBase) return FetchFailure::Network;
    // 0 and 304: the copy on disk is current.
    if (requestResult == 200 || requestResult == 0 || requestResult == 304)
        return FetchFailure::None;
    if (requestResult == 401 || requestResult == 407) return FetchFailure::Password;
    return FetchFailure::Refused;
}

bool TransferOutcome::DiskFull() const {
    return localError == ENOSPC || localError == EDQUOT;
}
