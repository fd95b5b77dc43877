// SPDX-License-Identifier: MIT
// Virtual readers on pseudo-terminals, found by the library through the port
// directory, as a real reader would be.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "kestlink.h"
#include "kestrix_testing/virtual_readers.h"
#include "kestsim/sample_records.h"
#include "kestsim/virtual_reader.h"

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override { KX_Close(); }
    void TearDown() override { KX_Close(); }

    kestsim::VirtualReader &addReader(int com, std::size_t records = 300) { return sim.addSampleReader(com, records); }

    // The reader on COM3, connected.
    kestsim::VirtualReader &connected(std::size_t records = 300)
    {
        auto &reader = addReader(3, records);
        EXPECT_EQ(KX_Connect(), 1);
        reader.clearRequests();
        return reader;
    }

    kestrix::testing::VirtualReaders sim; // in KESTLINK_PORT_DIR
};

inline std::vector<std::uint8_t> codesOf(const kestsim::VirtualReader &reader) { return reader.requestCodes(); }

inline long long msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}
