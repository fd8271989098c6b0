// SPDX-License-Identifier: MIT
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "engine/ElemList.h"
#include "engine/MyParser.h"

// Reference scanner throughput: a stored page read back through the parse buffer, every
// accepted reference tested against the list and appended.

namespace {

constexpr const char* kPage = "http://www.example.org/docs/index.html";

std::string TempPath(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/trawlix-bench-" + std::to_string(getpid()) +
           "-" + name + ".html";
}

// A page of the given size shaped like a long index: paragraphs of text, and every few lines
// a link, an image or a table cell with a background. One reference in eight is new.
std::string TypicalPage(std::int64_t bytes) {
    std::string page =
        "<html><head><title>Index</title>\n"
        "<link rel=\"stylesheet\" href=\"/style/site.css\"></head>\n<body>\n";
    for (std::int64_t i = 0; static_cast<std::int64_t>(page.size()) < bytes; ++i) {
        const std::string n = std::to_string(i / 8);
        page += "<p class=\"entry\">Entry " + std::to_string(i) +
                " of the index, with a few words of text about it and its <b>author</b>.</p>\n";
        switch (i % 4) {
            case 0:
                page += "<a href=\"chapter" + n + "/page.html\">Chapter " + n + "</a>\n";
                break;
            case 1:
                page += "<img src=\"../images/figure" + n + ".gif\" width=\"40\" height=\"30\">\n";
                break;
            case 2:
                page += "<td background=\"/tiles/tile" + n + ".jpg\" align=\"left\">cell</td>\n";
                break;
            default:
                page += "<a href=\"http://other.example.com/ref" + n + ".html\">elsewhere</a>\n";
                break;
        }
    }
    return page + "</body></html>\n";
}

// Tags of about 16 KB packed with attribute names that never get a value. With withValue the
// tag ends in one reference, so its '=' sends the whole tag through the attribute search.
std::string AttributeHeavyPage(std::int64_t bytes, bool withValue = false) {
    std::string tag = "<a";
    while (tag.size() < 16000) tag += " href src url location";
    tag += withValue ? " href='last.html'>\n" : ">\n";
    std::string page;
    while (static_cast<std::int64_t>(page.size()) < bytes) page += tag;
    return page;
}

void Scan(benchmark::State& state, const std::string& text, const char* name) {
    const std::string path = TempPath(name);
    std::ofstream(path, std::ios::binary) << text;
    std::size_t references = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<ElemList>();
        auto parser = std::make_unique<MyParser>();
        std::atomic<int> found{0};
        parser->m_pList = list.get();
        parser->m_pFound = &found;
        parser->m_Area = 1;
        parser->m_AreaBase = "//www.example.org/";
        parser->m_FileTypes = 2;
        state.ResumeTiming();
        if (parser->ParseFile(kPage, "/tmp/", path) != 0) state.SkipWithError("scan failed");
        state.PauseTiming();
        references = list->size();
        parser.reset();
        list.reset();
        state.ResumeTiming();
    }
    unlink(path.c_str());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["appended"] = static_cast<double>(references);
}

void BM_ScanTypicalPage(benchmark::State& state) {
    Scan(state, TypicalPage(state.range(0)), "typical");
}
BENCHMARK(BM_ScanTypicalPage)
    ->RangeMultiplier(16)
    ->Range(64 << 10, 16 << 20)
    ->Unit(benchmark::kMillisecond);

void BM_ScanAttributeHeavyTags(benchmark::State& state) {
    Scan(state, AttributeHeavyPage(state.range(0)), "attributes");
}
BENCHMARK(BM_ScanAttributeHeavyTags)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_ScanAttributeHeavyTagsWithValue(benchmark::State& state) {
    Scan(state, AttributeHeavyPage(state.range(0), true), "attributes-value");
}
BENCHMARK(BM_ScanAttributeHeavyTagsWithValue)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
