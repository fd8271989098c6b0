// SPDX-License-Identifier: MIT
#include <cstdio>
#include <string>
#include <vector>

#include "cli/CliApp.h"

// Passes the arguments, without the program name, to RunCli and returns its result as the exit
// code.
int main(int argc, char** argv) {
    return RunCli(std::vector<std::string>(argv + 1, argv + argc), TRAWLIX_VERSION, stdout, stderr);
}
