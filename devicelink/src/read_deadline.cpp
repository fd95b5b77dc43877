// SPDX-License-Identifier: MIT
#include "read_deadline.h"

#include <algorithm>

namespace kestlink {

using std::chrono::milliseconds;

ReadDeadline::ReadDeadline(const Timeouts &timeouts, std::size_t requested, Clock::time_point start,
                           milliseconds quietAfter)
    : interval_(timeouts.readIntervalMs), quietFrom_(start + quietAfter)
{
    // The total is the constant plus the multiplier for each requested byte. For example, 100 ms
    // plus 10 ms times 5 bytes gives 150 ms, counted from start plus quietAfter.
    const auto total = milliseconds(timeouts.readTotalConstantMs) +
                       milliseconds(timeouts.readTotalMultiplierMs) * static_cast<long long>(requested);
    // A total of zero or less sets no total limit.
    hasTotal_ = total.count() > 0;
    totalEnd_ = start + quietAfter + total;
}

void ReadDeadline::bytesArrived(Clock::time_point when)
{
    anyArrived_ = true;
    lastArrival_ = when;
}

static int ceilMs(ReadDeadline::Clock::duration d)
{
    if (d <= ReadDeadline::Clock::duration::zero())
        return 0;
    const auto ms = std::chrono::ceil<milliseconds>(d).count();
    // The count is capped at 1000000 ms so that it always fits an int.
    return static_cast<int>(std::min<long long>(ms, 1000000));
}

int ReadDeadline::remainingMs(Clock::time_point now) const
{
    // The gap time-out starts with the first byte, as a serial driver's does.
    const bool hasGap = anyArrived_ && interval_.count() > 0;
    // With no total and no byte yet, the read may wait without end.
    if (!hasTotal_ && !hasGap)
        return -1;
    // With no total, only the gap limits the wait.
    int left = hasTotal_ ? ceilMs(totalEnd_ - now) : 1000000;
    if (hasGap)
        left = std::min(left, ceilMs(std::max(lastArrival_, quietFrom_) + interval_ - now));
    return left;
}

} // namespace kestlink
