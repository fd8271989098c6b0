// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace testsupport {

// The system interpreter, which carries the distribution's Python modules (pyftpdlib, dbus);
// a python3 earlier in PATH (a version manager's shim, a virtual environment) may not.
std::string SystemPython();

}  // namespace testsupport
