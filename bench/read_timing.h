// SPDX-License-Identifier: MIT
// Times a download record by record, a comparison list entry by entry and a
// connect, through one build of the library.
#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

#include "kestsim/record.h"
#include "kestrix_testing/link_under_test.h"

namespace kestbench {

struct ReadTimes {
    std::size_t reads = 0;
    std::size_t failed = 0; // the call returned 0
    std::size_t wrong = 0;  // returned 1 with bytes other than the reader's record
    double totalMs = 0;     // the whole loop, wall clock
    double meanMs = 0;      // per call, as timed in the library's own process
    double medianMs = 0;
    double maxMs = 0;
};

// Reads records 0 to expected.size() - 1 in order, as the program's "read all"
// does, over the connection already open, and checks each against the
// reader's copy so that a fast but wrong read cannot pass for a good figure.
ReadTimes timeReads(kestrix::testing::LinkUnderTest &link, const std::vector<kestsim::Record> &expected);

// Loads entries 0 to entries.size() - 1 of a comparison list in order, as
// the program's download of a comparison list does. `wrong` stays 0: the
// caller compares the reader's list with what was sent.
ReadTimes timeCompareLoads(kestrix::testing::LinkUnderTest &link, const std::vector<CompareEntry> &entries);

// Connects `times` times, each after `idle` without a call, as an operator
// presses 连接设备: the figures of the connects that succeeded.
ReadTimes timeConnects(kestrix::testing::LinkUnderTest &link, std::size_t times, std::chrono::milliseconds idle);

} // namespace kestbench
