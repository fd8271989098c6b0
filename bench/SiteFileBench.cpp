// SPDX-License-Identifier: MIT
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "BenchSite.h"
#include "site/SiteFile.h"

namespace {

// Times the site file code on a synthetic list of 100,000 stored elements, in memory and through a
// real file. FillStoredSite builds the list before the timed loop, so only the conversion or the
// file access is measured. The reading benchmarks first produce their own input with the matching
// writer. An error text that is not empty means failure and marks the run as skipped.
constexpr std::int64_t kElements = 100000;

// The process id keeps two benchmark processes apart. The write and read benchmarks of one process
// share this path, which works because each removes the file after its loop.
std::string TempPath() {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/trawlix-bench-" + std::to_string(getpid()) +
           ".tlx";
}

void BM_SerializeSite(benchmark::State& state) {
    ElemList list;
    bench::FillStoredSite(list, state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string file = SerializeSite("http://www.example.org/", list);
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    // The rate counts the serialised bytes, not the size of the list in memory; bytes holds the
    // length from the last iteration.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["per_element"] = bench::PerElement(state.range(0));
}
BENCHMARK(BM_SerializeSite)->Arg(kElements)->Unit(benchmark::kMillisecond);

void BM_ParseSite(benchmark::State& state) {
    ElemList source;
    bench::FillStoredSite(source, state.range(0));
    const std::string file = SerializeSite("http://www.example.org/", source);
    for (auto _ : state) {
        // ParseSite fills its arguments, so each iteration starts with empty ones; building and
        // destroying them is part of the measured time.
        std::string start;
        ElemList list;
        SiteFileCounts counts;
        if (!ParseSite(file, "bench.tlx", start, list, counts).empty())
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(list.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
    state.counters["per_element"] = bench::PerElement(state.range(0));
}
BENCHMARK(BM_ParseSite)->Arg(kElements)->Unit(benchmark::kMillisecond);

// Saving as the document does it: serialise, temporary file, fsync, rename.
void BM_WriteSiteFile(benchmark::State& state) {
    ElemList list;
    bench::FillStoredSite(list, state.range(0));
    const std::string path = TempPath();
    for (auto _ : state) {
        if (!WriteSiteFile(path, "http://www.example.org/", list).empty())
            state.SkipWithError("write failed");
    }
    unlink(path.c_str());
    state.counters["per_element"] = bench::PerElement(state.range(0));
}
// Wall-clock time, because waiting for the disk uses hardly any CPU time and would otherwise not
// show in the figures.
BENCHMARK(BM_WriteSiteFile)->Arg(kElements)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadSiteFile(benchmark::State& state) {
    ElemList source;
    bench::FillStoredSite(source, state.range(0));
    const std::string path = TempPath();
    // The file has to exist before the loop; without it there is nothing to time, so the benchmark
    // returns early.
    if (!WriteSiteFile(path, "http://www.example.org/", source).empty()) {
        state.SkipWithError("write failed");
        return;
    }
    for (auto _ : state) {
        std::string start;
        ElemList list;
        SiteFileCounts counts;
        if (!ReadSiteFile(path, start, list, counts).empty()) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(list.size());
    }
    unlink(path.c_str());
    state.counters["per_element"] = bench::PerElement(state.range(0));
}
BENCHMARK(BM_ReadSiteFile)->Arg(kElements)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
