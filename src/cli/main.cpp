// SPDX-License-Identifier: MIT
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("trawlix-cli %s\n", TRAWLIX_VERSION);
        return 0;
    }
    std::printf("trawlix-cli %s: the download engine is not wired to this front end yet.\n",
                TRAWLIX_VERSION);
    return 0;
}
