// SPDX-License-Identifier: MIT
// The GBK decoding the list's table does for every cell it shows, over a
// full list: 65,535 rows of 40 bytes (the four columns), all ASCII as readers
// send them, and all two-byte characters as the worst case. Google Benchmark
// benchmarks, named below, registered after the list actions.
#pragma once

#include <string_view>

namespace kestbench {

inline constexpr std::string_view kGbkDecodeAscii = "gbk-decode-ascii";
inline constexpr std::string_view kGbkDecodePairs = "gbk-decode-pairs";

void registerGbkDecodeBenchmarks();

} // namespace kestbench
