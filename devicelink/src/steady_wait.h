// SPDX-License-Identifier: MIT
// Waiting until a moment on the monotonic clock, never waking before it.
// std::this_thread::sleep_until trusts one sleep for a steady clock, and
// where the system sleeps in whole milliseconds (Windows, mingw-w64's
// threads) that sleep may end up to a millisecond early: a reader given
// 19.4 ms where the pace meant 19.9 may still be busy.
#pragma once

#include <chrono>
#include <thread>

namespace kestlink {

inline void sleepUntil(std::chrono::steady_clock::time_point when)
{
    while (std::chrono::steady_clock::now() < when)
        std::this_thread::sleep_until(when);
}

inline void sleepFor(std::chrono::steady_clock::duration length)
{
    sleepUntil(std::chrono::steady_clock::now() + length);
}

} // namespace kestlink
