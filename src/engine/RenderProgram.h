// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// The renderer program a front end starts: $TRAWLIX_RENDER when set, else trawlix-render beside
// the running program, else in the build tree's render folder beside the program's own folder;
// "" when none is found.
std::string FindRenderProgram();
