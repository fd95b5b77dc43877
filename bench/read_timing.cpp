// SPDX-License-Identifier: MIT
#include "read_timing.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace kestbench {

namespace {
using Clock = std::chrono::steady_clock;

// Fractional milliseconds, so sub-millisecond calls do not round to 0.
double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Fills in the figures of the calls timed.
void summarise(ReadTimes &result, std::vector<double> &perCall)
{
    // reads counts every call, the failed and wrong ones too; with none, mean, median and max stay
    // 0.
    result.reads = perCall.size();
    if (perCall.empty())
        return;
    double sum = 0;
    for (double ms : perCall)
        sum += ms;
    result.meanMs = sum / static_cast<double>(perCall.size());
    result.maxMs = *std::max_element(perCall.begin(), perCall.end());
    // For an even count this takes the upper middle: with 4 calls, index 2, the third smallest.
    // nth_element reorders perCall, which is why it is taken by non-const reference.
    auto middle = perCall.begin() + static_cast<std::ptrdiff_t>(perCall.size() / 2);
    std::nth_element(perCall.begin(), middle, perCall.end());
    result.medianMs = *middle;
}

// Makes `count` calls, call(i) returning whether the call succeeded with
// the right output, and times each as the library timed it.
template <typename Call> ReadTimes timeCalls(kestrix::testing::LinkUnderTest &link, std::size_t count, Call call)
{
    ReadTimes result;
    std::vector<double> perCall;
    perCall.reserve(count);
    const auto start = Clock::now();
    for (std::size_t i = 0; i < count; ++i) {
        const int verdict = call(i); // 1 right, 0 failed, -1 wrong
        // Each figure is the library's own timing of the call just made, read after the lambda
        // returns, so the checks and sleeps in call(i) stay out of it while totalMs includes them.
        perCall.push_back(link.lastCallMs());
        if (verdict == 0)
            ++result.failed;
        else if (verdict < 0)
            ++result.wrong;
    }
    result.totalMs = msBetween(start, Clock::now());
    summarise(result, perCall);
    return result;
}

} // namespace

ReadTimes timeReads(kestrix::testing::LinkUnderTest &link, const std::vector<kestsim::Record> &expected)
{
    // The memcmp below compares sizeof record bytes with expected[i], so the two sizes must agree.
    static_assert(sizeof(TagRecord) == kestsim::kRecordSize);
    return timeCalls(link, expected.size(), [&](std::size_t i) {
        TagRecord record{};
        if (link.readData(static_cast<std::uint16_t>(i), &record) != 1)
            return 0;
        // A read that succeeded with other bytes counts as wrong (-1), not failed.
        return std::memcmp(&record, expected[i].data(), sizeof record) == 0 ? 1 : -1;
    });
}

ReadTimes timeCompareLoads(kestrix::testing::LinkUnderTest &link, const std::vector<CompareEntry> &entries)
{
    return timeCalls(link, entries.size(), [&](std::size_t i) {
        // Only 1 or 0 is returned, so wrong stays 0.
        return link.loadCmpData(static_cast<std::uint16_t>(i), &entries[i]) == 1 ? 1 : 0;
    });
}

ReadTimes timeConnects(kestrix::testing::LinkUnderTest &link, std::size_t times, std::chrono::milliseconds idle)
{
    return timeCalls(link, times, [&](std::size_t) {
        std::this_thread::sleep_for(idle);
        return link.connect() == 1 ? 1 : 0;
    });
}

} // namespace kestbench
