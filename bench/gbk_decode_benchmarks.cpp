// SPDX-License-Identifier: MIT
#include "gbk_decode_benchmarks.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "action_inputs.h"
#include "gbk_text.h"

namespace kestbench {

namespace {

// A row's four columns, 40 bytes: number, card, date and time, flag.
const std::string kAsciiRow = "00001999 0123456789012024/01/27 13:12:07";

std::string pairsRow()
{
    std::string row;
    while (row.size() < 40)
        row += "\xD0\xF2\xBA\xC5"; // 序号
    return row;
}

void decodeFullList(benchmark::State &state, std::string row)
{
    std::size_t characters = 0;
    for (auto _ : state) {
        characters = 0;
        for (std::size_t i = 0; i < kListRows; ++i)
            characters += kestrix::gbkToUtf16(row).size();
        benchmark::DoNotOptimize(characters);
    }
    state.counters["characters"] = static_cast<double>(characters);
}

// As the list actions: wall-clock time, the median of five repetitions.
void configure(benchmark::internal::Benchmark *benchmark)
{
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
}

} // namespace

void registerGbkDecodeBenchmarks()
{
    configure(benchmark::RegisterBenchmark(std::string(kGbkDecodeAscii).c_str(), decodeFullList, kAsciiRow));
    configure(benchmark::RegisterBenchmark(std::string(kGbkDecodePairs).c_str(), decodeFullList, pairsRow()));
}

} // namespace kestbench
