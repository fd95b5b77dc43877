// SPDX-License-Identifier: MIT
#include "kestsim/simulator.h"

#include <gtest/gtest.h>

#include <thread>

#include "host_terminal.h"
#include "kestsim/sample_records.h"
#include "kestsim/virtual_reader.h"
#include "wire_bytes.h"

namespace kestsim {
namespace {

using namespace std::chrono_literals;
using kestrix::testing::Bytes;
using kestrix::testing::HostTerminal;
using kestrix::testing::request;

namespace fs = std::filesystem;

TEST(Simulator, EachReaderAnswersOnItsOwnPortAndLogsOnlyItsOwnRequests)
{
    Simulator sim;
    // Readers are keyed by port number, and each gets its own record set.
    auto &two = sim.addReader(2, {sampleRecords(1), 0, nullptr});
    auto &ten = sim.addReader(10, {sampleRecords(1000), 0, nullptr});
    HostTerminal hostTwo(sim.portPath(2).string());
    HostTerminal hostTen(sim.portPath(10).string());

    // The counts 1 and 1000 come back low byte first: 01 00 and E8 03.
    EXPECT_EQ(kestrix::testing::exchange(hostTwo, request(0x04), 7), kestrix::testing::reply(0x04, {1, 0}));
    EXPECT_EQ(kestrix::testing::exchange(hostTen, request(0x04), 7), kestrix::testing::reply(0x04, {0xE8, 0x03}));
    EXPECT_EQ(kestrix::testing::exchange(hostTen, request(0x00), 5).size(), 5u);

    // Each reader logs only what came over its own port: one code for port 2, two for port 10.
    EXPECT_EQ(two.requestCodes(), (Bytes{0x04}));
    EXPECT_EQ(ten.requestCodes(), (Bytes{0x04, 0x00}));
    // reader() returns the very object addReader handed out, not a copy.
    EXPECT_EQ(&sim.reader(10), &ten);
}

TEST(Simulator, SilentTerminalHearsButNeverAnswers)
{
    Simulator sim;
    // The silent terminal still logs what it hears, as the last check shows, but nothing comes
    // back within 300 ms.
    auto &silent = sim.addSilentTerminal(3);
    HostTerminal host(sim.portPath(3).string());
    host.send(request(0x00));
    EXPECT_TRUE(host.collectFor(300ms).empty());
    EXPECT_EQ(silent.requestCodes(), (Bytes{0x00}));
}

TEST(Simulator, HangUpDropsTheLineAndComesBackUnderTheSameName)
{
    Simulator sim;
    auto &reader = sim.addReader(4, {{}, 0, nullptr});
    // The hang-up hits the first handshake only, so the one after the reconnect is answered.
    reader.addFault({FaultKind::HangUp, 0x00, 1, 1u});
    const auto link = sim.portPath(4);
    const auto before = fs::read_symlink(link);

    HostTerminal first(link.string());
    const auto sent = kestrix::testing::TestClock::now();
    first.send(request(0x00));
    // The read ends empty because the line dropped, not because the limit ran out.
    EXPECT_TRUE(first.receive(5).empty());
    EXPECT_TRUE(first.lineDropped());

    // Waits for the re-pointed link (none while the reader is away); the
    // limit only stops a broken run.
    const auto target = [&] {
        std::error_code missing;
        return fs::read_symlink(link, missing);
    };
    const auto giveUp = kestrix::testing::TestClock::now() + 10s;
    while ((target().empty() || target() == before) && kestrix::testing::TestClock::now() < giveUp) {
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_NE(target(), before);
    // The link cannot come back before the reader's default absence has passed since the request.
    EXPECT_GE(kestrix::testing::TestClock::now() - sent, PtyPort::kDefaultHangUpAbsence);
    // The link now leads to the reader's new terminal, which differs from the one before.
    EXPECT_EQ(fs::read_symlink(link).string(), sim.terminalPath(4));

    HostTerminal second(link.string());
    EXPECT_EQ(kestrix::testing::exchange(second, request(0x00), 5), (Bytes{0xA5, 0x00, 0x00, 0x00, 0x5A}));
    // The reader's log survives the hang-up: both handshakes are in it.
    EXPECT_EQ(reader.requestCodes(), (Bytes{0x00, 0x00}));
}

TEST(Simulator, WhileAReaderIsAwayNothingLeadsToItsOldTerminal)
{
    // Its terminal's number is free then, and the system gives it to the
    // next program that asks for a pseudo-terminal: a link left on it would
    // lead a host to that program's terminal.
    Simulator sim;
    ReaderOptions options;
    // A two-second absence keeps the reader away long enough for the check below to run while it
    // is gone.
    options.hangUpAbsence = 2s;
    auto &reader = sim.addReader(3, std::move(options));
    reader.addFault({FaultKind::HangUp, 0x00, 1, 1u});
    const auto link = sim.portPath(3);

    HostTerminal host(link.string());
    host.send(request(0x00));
    EXPECT_TRUE(host.receive(5).empty());
    EXPECT_TRUE(host.lineDropped());
    EXPECT_FALSE(fs::is_symlink(link)) << "COM3 leads nowhere while the reader is away";
}

TEST(Simulator, RemovingAReaderTakesItsPortAway)
{
    fs::path directory;
    {
        Simulator sim;
        directory = sim.portDirectory();
        sim.addReader(3);
        sim.addReader(5);
        sim.removeReader(3);
        EXPECT_FALSE(fs::exists(sim.portPath(3)));
        EXPECT_TRUE(fs::exists(sim.portPath(5)));
        // A removed port number is no longer known to reader(), which throws instead of returning
        // a stale reference.
        EXPECT_THROW(sim.reader(3), std::out_of_range);
    }
    // Destroying the simulator also removes its port directory.
    EXPECT_FALSE(fs::exists(directory));
}

TEST(Simulator, RefusesATakenOrImpossiblePortNumber)
{
    Simulator sim;
    sim.addReader(3);
    EXPECT_THROW(sim.addReader(3), std::invalid_argument);
    EXPECT_THROW(sim.addReader(0), std::invalid_argument);
}

} // namespace
} // namespace kestsim
