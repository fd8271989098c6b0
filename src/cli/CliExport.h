// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <string>

class CVandorDoc;

// trawlix-cli --open FILE --export DIR: writes the browsable copy of the opened document,
// fetching nothing. With display, the progress is redrawn in place on out. Returns the exit
// status.
int RunExport(const CVandorDoc& doc, const std::string& folder, std::FILE* out, std::FILE* err,
              bool display);
