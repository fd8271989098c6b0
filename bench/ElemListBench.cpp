// SPDX-License-Identifier: MIT
#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "BenchSite.h"
#include "engine/ElemList.h"
#include "engine/Globals.h"

// Element list operations at 10^3 to 10^6 elements. per_element is the cost of one
// operation; it should stay flat as the list grows.

namespace {

void ListSizes(benchmark::internal::Benchmark* b) {
    b->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);
}

// For benchmarks that build a fresh list, untimed, in every iteration: a short timed minimum
// keeps the run of the 10^6 case to seconds.
void FreshListSizes(benchmark::internal::Benchmark* b) {
    ListSizes(b);
    b->MinTime(0.05);
}

// Appending n new elements to an empty list.
void BM_AddTail(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<sElemList>> elements;
        elements.reserve(static_cast<std::size_t>(n));
        for (std::int64_t i = 0; i < n; ++i) elements.push_back(bench::Element(i));
        auto list = std::make_unique<ElemList>();
        state.ResumeTiming();
        for (auto& element : elements) list->AddTail(std::move(element));
        benchmark::DoNotOptimize(list->size());
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.counters["per_element"] = bench::PerElement(n);
}
BENCHMARK(BM_AddTail)->Apply(FreshListSizes);

// What the scanner does for each reference: the duplicate test and, when new, the append,
// under one hold of the lock. Every address is offered twice, so half the tests find it.
void BM_AddReference(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> addresses;
        addresses.reserve(static_cast<std::size_t>(n));
        for (std::int64_t i = 0; i < n; ++i) addresses.push_back(bench::Address(i));
        auto list = std::make_unique<ElemList>();
        state.ResumeTiming();
        for (int pass = 0; pass < 2; ++pass) {
            for (const std::string& address : addresses) {
                std::lock_guard<std::mutex> lock(ElementLock);
                if (list->IsInList(address)) continue;
                auto element = std::make_unique<sElemList>();
                element->m_Url = address;
                list->AddTail(std::move(element));
            }
        }
        benchmark::DoNotOptimize(list->size());
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.counters["per_element"] = bench::PerElement(2 * n);
}
BENCHMARK(BM_AddReference)->Apply(FreshListSizes);

// Search by address, as recording a stored copy does: hits spread over the whole list.
void BM_SearchByAddress(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    ElemList list;
    for (std::int64_t i = 0; i < n; ++i) list.AddTail(bench::Element(i));
    std::vector<std::string> wanted;
    std::mt19937_64 random(42);
    std::uniform_int_distribution<std::int64_t> pick(0, n - 1);
    for (int i = 0; i < 4096; ++i) wanted.push_back(bench::Address(pick(random)));
    std::size_t next = 0;
    for (auto _ : state) {
        std::lock_guard<std::mutex> lock(ElementLock);
        benchmark::DoNotOptimize(list.Find(wanted[next++ & 4095]));
    }
    state.counters["per_element"] = bench::PerElement(1);
}
BENCHMARK(BM_SearchByAddress)->Apply(ListSizes);

// Sixteen workers draining the list: each take happens while fifteen elements before it are
// still in work, and the oldest one is marked done before the next take.
void BM_TakeNext(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<ElemList>();
        for (std::int64_t i = 0; i < n; ++i) list->AddTail(bench::Element(i));
        std::deque<sElemList*> inWork;
        state.ResumeTiming();
        for (;;) {
            std::lock_guard<std::mutex> lock(ElementLock);
            if (inWork.size() == static_cast<std::size_t>(kMaxWorkers)) {
                inWork.front()->m_bInWork = 0;
                inWork.front()->m_bDone = 1;
                inWork.pop_front();
            }
            sElemList* element = list->TakeNext();
            if (!element) break;
            inWork.push_back(element);
        }
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.counters["per_element"] = bench::PerElement(n);
}
BENCHMARK(BM_TakeNext)->Apply(FreshListSizes);

}  // namespace
