// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Where the desktop program finds its own files. An installed program keeps its data in
// <prefix>/share/trawlix/ and its modules in <prefix>/<module folder>/ (lib/trawlix, or
// lib/<multiarch>/trawlix under /usr), both found from the
// executable's own folder (<prefix>/bin/); in a build tree both sit beside the executable.
// Neither depends on the current directory or on the environment.

// The folder of the running executable, ending in '/'.
QString ProgramFolder();
// The program's data folder (help.html, the sponsor page), ending in '/'.
QString ProgramDataFolder();
// Makes ProgramDataFolder() name folder instead, for programs that run the desktop program's
// parts from elsewhere (the tests); "" goes back to the program's own folder.
void SetProgramDataFolder(const QString& folder);
// The program's own library folder, the only place its modules are loaded from, ending in '/'.
QString ProgramLibraryFolder();
