// SPDX-License-Identifier: MIT
// With KESTLINK_TRACE set, the library says why each port failed and what
// each transaction carried; without it, nothing.
#include <filesystem>
#include <fstream>

#include "reader_fixture.h"

namespace {
// Captures standard error across a connect and a count query, so the port search and one complete
// transaction both land in the returned trace; the count itself is not checked.
std::string tracedConnect()
{
    ::testing::internal::CaptureStderr();
    KX_Connect();
    std::uint16_t count = 0;
    KX_QueryNumber(&count);
    return ::testing::internal::GetCapturedStderr();
}
} // namespace

TEST_F(ReaderTest, TraceTellsWhyEachPortFailed)
{
    {
        // A plain file named COM3 exists in the port folder but is not a terminal; the temporary
        // stream closes at the end of the statement, before the search, and the file is removed at
        // the end of the test.
        std::ofstream(sim.portDirectory() + "/COM3") << "notes\n";
    }
    // COM4 is a terminal that never answers the handshake.
    sim.addSilentTerminal(4);
    auto &wrong = addReader(5);
    // COM5 is a reader with a fault rule, so its handshake reply comes back altered and the trace
    // prints the whole frame.
    wrong.addFault(kestsim::FaultRule{kestsim::FaultKind::BadStatus, 0x00, 1, std::nullopt});
    // COM6 is left absent ("no such port"); COM7 is the reader that connects, and its query-count
    // reply carries e8 03, which is 0x03E8 = 1000 little-endian.
    addReader(7, 1000);

    ::setenv("KESTLINK_TRACE", "1", 1);
    const auto trace = tracedConnect();
    ::unsetenv("KESTLINK_TRACE");

    const std::string dir = sim.portDirectory();
    // Fragments are found with find, so neither their order nor the text around them is fixed;
    // only each path's tail is named, since the folder changes per run.
    const char *expected[] = {
        "COM3 (",
        "/COM3): not a terminal",
        "COM4 (",
        "/COM4): no handshake reply",
        "/COM5): wrong handshake reply a5 00 01 01 02 5a\n", // the whole frame: its fifth byte is no 0x5A
        "COM6 (",
        "/COM6): no such port",
        // A pseudo-terminal has no low-latency mode to ask for.
        "/COM7): reader answered a5 00 00 00 5a, connected on the learned pace; no low-latency mode offered by the "
        "driver\n",
        "query-count: sent aa 04 00 04 55; received a5 04 02 e8 03 f1 5a (7 bytes): ok",
    };
    for (const char *text : expected)
        EXPECT_NE(trace.find(text), std::string::npos) << text << "\n" << trace;
    EXPECT_NE(trace.find(dir), std::string::npos);
    std::filesystem::remove(dir + "/COM3");
}

TEST_F(ReaderTest, TraceSaysWhenACallWasAskedOnceMore)
{
    auto &reader = addReader(3, 5);
    ASSERT_EQ(KX_Connect(), 1);
    // The fault is added after the connect, so the handshake is untouched; the trace below shows
    // set-time (command 05) refused once.
    reader.addFault(kestsim::FaultRule{kestsim::FaultKind::BadStatus, 0x05, 1, 1u});
    ::setenv("KESTLINK_TRACE", "1", 1);
    ::testing::internal::CaptureStderr();
    const DeviceTime time = {0x20, 25, 6, 7, 8, 9, 10};
    EXPECT_EQ(KX_SetTime(&time), 1);
    const auto trace = ::testing::internal::GetCapturedStderr();
    ::unsetenv("KESTLINK_TRACE");
    // The later searches start here, so both outcomes must follow the set-time frame that was
    // sent.
    const auto refused = trace.find("set-time: sent aa 05 07 ");
    ASSERT_NE(refused, std::string::npos) << trace;
    EXPECT_NE(trace.find("(6 bytes): failed\n", refused), std::string::npos) << trace;
    EXPECT_NE(trace.find("(6 bytes): ok; asked once more, ", refused), std::string::npos) << trace;
}

TEST_F(ReaderTest, SilentWithoutTrace)
{
    addReader(3);
    ::unsetenv("KESTLINK_TRACE");
    // With the variable unset, the connect writes nothing at all to standard error.
    EXPECT_EQ(tracedConnect(), "");
}
