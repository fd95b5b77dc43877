// SPDX-License-Identifier: MIT
// The tool against virtual readers: readers in the test process, their port
// folder in the environment the tool inherits.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kestrix_testing/test_files.h"
#include "kestrix_testing/virtual_readers.h"
#include "kestsim/record.h"
#include "kestsim/sample_records.h"
#include "kestsim/virtual_reader.h"
#include "tool_process.h"

namespace kestrix::testing {

class ToolTest : public ::testing::Test {
protected:
    // The wire's pace is not what these tests are about.
    kestsim::VirtualReader &addReader(std::vector<kestsim::Record> records, int com = 3)
    {
        return sim.addReaderHolding(com, std::move(records), kNoWirePace);
    }
    kestsim::VirtualReader &addReader(std::size_t count, int com = 3)
    {
        return sim.addSampleReader(com, count, kNoWirePace);
    }

    // Standard output split into lines.
    static std::vector<std::string> lines(const std::string &out)
    {
        std::vector<std::string> result;
        std::size_t start = 0;
        for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
            result.push_back(out.substr(start, end - start));
        return result;
    }

    VirtualReaders sim; // in KESTLINK_PORT_DIR
    TempDir dir;
};

} // namespace kestrix::testing
