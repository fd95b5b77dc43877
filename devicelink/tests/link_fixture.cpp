// SPDX-License-Identifier: MIT
#include "link_fixture.h"

#include "kestrix_testing/wine/wine_link.h"
#include "kestrix_testing/wine/wine_session.h"

using kestrix::testing::Build;

// Picks the library by the test's parameter: Native uses this process's own library, while the
// other builds run through Wine and skip the case when no probe is configured or Wine cannot run
// it.
void LinkTest::SetUp()
{
    const Build build = GetParam();
    if (build == Build::Native) {
        link_ = kestrix::testing::inProcessLink();
    } else {
        const auto probe = kestrix::testing::probeOf(build);
        if (probe.empty())
            GTEST_SKIP() << "the " << kestrix::testing::nameOf(build)
                         << " build is not configured (the build sets KESTLINK_PROBE_" << kestrix::testing::nameOf(build)
                         << ")";
        if (const auto why = kestrix::testing::WineSession::whyNotRunnable(probe); !why.empty())
            GTEST_SKIP() << why;
        link_ = kestrix::testing::wineLink(probe);
    }
    // Closing first means every case starts with no open connection, whatever the library held
    // before; then the library is pointed at the virtual readers' ports.
    link_->close();
    link_->usePortsOf(sim);
}

void LinkTest::TearDown()
{
    // link_ stays null when SetUp skipped before creating it, so the close is guarded.
    if (link_)
        link_->close();
    link_.reset();
}

kestsim::VirtualReader &LinkTest::addReader(int com, std::size_t records) { return sim.addSampleReader(com, records); }

kestsim::VirtualReader &LinkTest::connected(std::size_t records)
{
    // The reader goes on COM3, and its request log is cleared after the connect so that request
    // counts in a case leave out the handshake.
    auto &reader = addReader(3, records);
    EXPECT_EQ(link().connect(), 1);
    reader.clearRequests();
    return reader;
}

std::vector<std::uint8_t> codesOf(const kestsim::VirtualReader &reader) { return reader.requestCodes(); }

std::vector<std::uint8_t> lastFrame(const kestsim::VirtualReader &reader)
{
    const auto frames = reader.requests();
    // An empty frame when the reader has received nothing yet.
    return frames.empty() ? std::vector<std::uint8_t>{} : frames.back().bytes;
}

INSTANTIATE_TEST_SUITE_P(Native, LinkTest, ::testing::Values(Build::Native));
INSTANTIATE_TEST_SUITE_P(Win64, LinkTest, ::testing::Values(Build::Win64));
INSTANTIATE_TEST_SUITE_P(Win32, LinkTest, ::testing::Values(Build::Win32));
