// SPDX-License-Identifier: MIT
// The reference scanner over a whole page, by the strict rules and by today's markup: no
// crash, and every reference it appends is an absolute address.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzTemp.h"
#include "engine/ElemList.h"
#include "engine/MyParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string page = FuzzFolder() + "page.html";
    if (std::FILE* file = std::fopen(page.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    // The strict rules, then today's markup with what pages need and kept queries.
    for (int modern = 0; modern < 2; ++modern) {
        ElemList list;
        std::atomic<int> found{0};
        MyParser parser;
        parser.m_pList = &list;
        parser.m_pFound = &found;
        parser.m_Area = modern ? 0 : 2;
        parser.m_FileTypes = modern ? 0 : 2;
        parser.m_MaxDepth = 2;
        parser.m_AreaBase = modern ? "//host/dir/" : "//host/";
        parser.m_PageRequisites = modern;
        parser.m_KeepQueries = modern;
        if (parser.ParseFile("http://host/dir/page.html", FuzzFolder(), page) != 0) std::abort();
        if (found.load() != static_cast<int>(list.size())) std::abort();
        for (const auto& element : list)
            if (element->m_Url.find("//") == std::string::npos) std::abort();
    }
    return 0;
}
