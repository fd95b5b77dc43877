// SPDX-License-Identifier: MIT
// What the pace learns from, seen from inside the library against the
// virtual reader: only a call answered the second time, after the longer
// pause, shows that the reader needed more rest.
#include <gtest/gtest.h>

#include <cstdlib>

#include "kestlink.h"
#include "kestrix_testing/virtual_readers.h"
#include "link.h"
#include "kestsim/fault.h"
#include "kestsim/sample_records.h"
#include "kestsim/virtual_reader.h"

using namespace std::chrono_literals;

TEST(PaceLearning, OnlyACallAnsweredTheSecondTimeLengthensThePause)
{
    kestrix::testing::VirtualReaders sim; // in KESTLINK_PORT_DIR
    auto &reader = sim.addSampleReader(3, 5);
    ::unsetenv("KESTLINK_PACE");
    ASSERT_EQ(KX_Connect(), 1);
    reader.clearRequests();

    TagRecord record;
    EXPECT_EQ(KX_ReadData(9, &record), 0) << "a record the reader does not hold";
    EXPECT_EQ(reader.requestCount(), 2u) << "asked once more";
    EXPECT_EQ(kestlink::processLink().learnedPause(), 0us) << "a refusal repeated: the calls after it keep their pace";

    reader.addFault(kestsim::FaultRule{kestsim::FaultKind::Busy, std::nullopt, 1, 1u, 40ms});
    EXPECT_EQ(KX_ReadData(0, &record), 1) << "refused once as too soon, then answered";
    EXPECT_GT(kestlink::processLink().learnedPause(), 0us);

    KX_Connect();
    EXPECT_EQ(kestlink::processLink().learnedPause(), 0us) << "a reconnect starts over at none";
    KX_Close();
}
