// SPDX-License-Identifier: MIT
#include "cli/CliServe.h"

#include <chrono>

#include "cli/CliApp.h"
#include "cli/StopSignal.h"
#include "site/CopyServer.h"

int RunServe(const std::string& folder, int port, std::FILE* out, std::FILE* err) {
    std::string error;
    const std::unique_ptr<CopyServer> server = CopyServer::Start(folder, port, error);
    if (!server) {
        std::fprintf(err, "trawlix-cli: %s\n", error.c_str());
        return kExitDocument;
    }
    std::fprintf(out, "Serving %s at %s (read-only, this machine only; Ctrl+C stops)\n",
                 folder.c_str(), server->Address().c_str());
    std::fflush(out);
    while (StopSignal::Count() == 0) StopSignal::Wait(std::chrono::seconds(1));
    server->Stop();
    std::fprintf(out, "Stopped serving %s\n", folder.c_str());
    return kExitDone;
}
