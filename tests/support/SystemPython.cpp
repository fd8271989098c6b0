// SPDX-License-Identifier: MIT
#include "support/SystemPython.h"

#include <unistd.h>

namespace testsupport {

std::string SystemPython() {
    return ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

}  // namespace testsupport
