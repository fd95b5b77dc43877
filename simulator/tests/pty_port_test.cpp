// SPDX-License-Identifier: MIT
#include "kestsim/pty_port.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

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
using kestrix::testing::TestClock;
using std::chrono::milliseconds;

// Shorthand for unset fault-rule fields and for a case with no burst to check, so the case table
// below stays readable.
constexpr auto none = std::nullopt;

// One reader behind one port, with the host's end already open.
struct PortFixture {
    // The 1000 sample records are why a count request is answered with E8 03: 0x03E8 is 1000, low
    // byte first.
    explicit PortFixture(unsigned baud = 0) : reader(sampleRecords(1000)), port(reader, WirePace(baud)) {}

    // Declared in this order on purpose, since members are built top to bottom: the port needs the
    // reader, and the host opens the port's slave path. They are torn down in reverse, so the
    // host's end closes before the port goes away.
    VirtualReader reader;
    PtyPort port;
    HostTerminal host{port.slavePath()};
};

TEST(PtyPort, AnswersRequestsOverTheTerminal)
{
    PortFixture f;
    // The handshake reply has no payload, so its checksum is 0x00 + 0x00 = 0. The count reply's
    // checksum is 0x04 + 0x02 + 0xE8 + 0x03 = 0xF1.
    EXPECT_EQ(kestrix::testing::exchange(f.host, request(0x00), 5), (Bytes{0xA5, 0x00, 0x00, 0x00, 0x5A}));
    EXPECT_EQ(kestrix::testing::exchange(f.host, request(0x04), 7), (Bytes{0xA5, 0x04, 0x02, 0xE8, 0x03, 0xF1, 0x5A}));
    // The payload 10 00 asks for record 16, low byte first. The 36 reply bytes are the five
    // framing bytes around the 31-byte record that the next check compares.
    const auto record = kestrix::testing::exchange(f.host, request(0x01, {0x10, 0x00}), 36);
    const Record expected = f.reader.records()[16];
    EXPECT_EQ(record, kestrix::testing::reply(0x01, Bytes(expected.begin(), expected.end())));
    // The reader logs codes in the order they arrived, one for each request answered here.
    EXPECT_EQ(f.reader.requestCodes(), (Bytes{0x00, 0x04, 0x01}));
}

// A port built without the fixture, so that it outlives three host sessions.
TEST(PtyPort, KeepsServingAfterTheHostClosesAndReopens)
{
    VirtualReader reader;
    PtyPort port(reader, WirePace(0));
    for (int round = 0; round < 3; ++round) {
        // Each round's terminal closes at the end of the iteration, so the port must accept a
        // fresh open on the same slave path.
        HostTerminal host(port.slavePath());
        EXPECT_EQ(kestrix::testing::exchange(host, request(0x00), 5).size(), 5u) << "round " << round;
    }
}

TEST(PtyPort, RepliesTakeAtLeastTheirTimeOnTheWire)
{
    for (unsigned baud : {115200u, 9600u}) {
        SCOPED_TRACE(baud);
        PortFixture f(baud);
        const auto sent = TestClock::now();
        f.host.send(request(0x01, {0, 0}));
        const auto arrivals = f.host.receive(36);
        ASSERT_EQ(arrivals.size(), 36u);
        // Ten bits a byte (start, eight data, stop): 36 bytes take 3.125 ms at 115200 baud and
        // 37.5 ms at 9600.
        const auto wireTime = std::chrono::nanoseconds(36ull * 10 * 1'000'000'000 / baud);
        // Measured from just before the request went out, so the request's own transit only adds
        // to the gap and cannot make the bound pass too early.
        EXPECT_GE(arrivals.back().at - sent, wireTime);
    }
}

TEST(PtyPort, MalformedOrUnfinishedFramesGetNoReplyAndDoNotBlockTheNext)
{
    PortFixture f;
    // request(0x04) is AA 04 00 04 55. Index 3 is its checksum, so flipping the low bit leaves a
    // frame of the right shape with a wrong sum.
    auto bad = request(0x04);
    bad[3] ^= 0x01;
    f.host.send(bad);
    // Length 0x14 promises 20 payload bytes, but only one comes. The logged frames show it is
    // handed over as its own malformed frame. It is not completed by the handshake's five bytes
    // that follow.
    f.host.send(Bytes{0xAA, 0x09, 0x14, 0x01}); // a frame the host gave up on
    // 150 ms of silence: neither the bad checksum nor the unfinished frame is answered.
    EXPECT_TRUE(f.host.collectFor(150ms).empty());
    EXPECT_EQ(kestrix::testing::exchange(f.host, request(0x00), 5).size(), 5u);
    const auto frames = f.reader.requests();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_FALSE(frames[0].wellFormed);
    EXPECT_EQ(frames[1].bytes, (Bytes{0xAA, 0x09, 0x14, 0x01}));
    EXPECT_FALSE(frames[1].wellFormed);
    EXPECT_TRUE(frames[2].wellFormed);
}

TEST(PtyPort, SplitReplyPausesUntil40MsIntoTheHostsRead)
{
    PortFixture f;
    // The third and fourth fields give the first matching request the fault applies to and how
    // many it covers. 1 and nullopt put it on every request from the first, of any code.
    f.reader.addFault({FaultKind::SplitReply, std::nullopt, 1, std::nullopt});
    const auto sent = TestClock::now();
    f.host.send(request(0x01, {0, 0}));
    const auto arrivals = f.host.receive(36);
    ASSERT_EQ(arrivals.size(), 36u);
    const Record expected = f.reader.records()[0];
    EXPECT_EQ(HostTerminal::bytesOf(arrivals), kestrix::testing::reply(0x01, Bytes(expected.begin(), expected.end())));
    // Read-record: the host reads 30 ms after sending; the rest comes 40 ms
    // later than that, and at least 40 ms after the first half.
    EXPECT_GE(arrivals[18].at - sent, 70ms);
    EXPECT_GE(arrivals[18].at - arrivals[17].at, 40ms);
}

TEST(PtyPort, LateReplyComesAfterTheHostStoppedReading)
{
    PortFixture f;
    f.reader.addFault({FaultKind::LateReply, 0x01, 1, std::nullopt});
    const auto sent = TestClock::now();
    f.host.send(request(0x01, {0, 0}));
    // The default five-second limit is well above the 228 ms the late reply needs, so only a
    // broken port would end this read short.
    const auto arrivals = f.host.receive(36);
    ASSERT_EQ(arrivals.size(), 36u);
    // Read-record: 30 ms host wait + 138 ms read + 60 ms margin.
    EXPECT_GE(arrivals.front().at - sent, 228ms);
}

TEST(PtyPort, HeldBackBytesStillComeAfterTheNextRequestAheadOfItsReply)
{
    struct Case {
        std::string name;
        FaultRule fault;        // on the first read-record
        // Zero for the late case, where nothing comes before the handshake request; 18 for the
        // split case, its first half.
        std::size_t sentAtOnce; // bytes of it the host reads before asking again
        milliseconds heldBackUntil;
    };
    // The host asks for the handshake before the held-back bytes are due.
    const Case cases[] = {
        {"late: 30 + 138 + 60 ms", {FaultKind::LateReply, 0x01, 1, 1u}, 0, 228ms},
        {"split=200: the rest at 30 + 200 ms", {FaultKind::SplitReply, 0x01, 1, 1u, 200ms}, 18, 230ms},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PortFixture f;
        f.reader.addFault(c.fault);
        const Record first = f.reader.records()[0];
        const auto recordReply = kestrix::testing::reply(0x01, Bytes(first.begin(), first.end()));
        const auto sent = TestClock::now();
        f.host.send(request(0x01, {0, 0}));
        // With zero, receive returns at once and the handshake follows the record request right
        // away.
        auto arrivals = f.host.receive(c.sentAtOnce);
        f.host.send(request(0x00));
        // 36 + 5 − sentAtOnce: 41 bytes for the late case, 23 for the split one.
        const auto rest = f.host.receive(recordReply.size() + 5 - c.sentAtOnce);
        arrivals.insert(arrivals.end(), rest.begin(), rest.end());

        // The held-back record bytes must come in full before any of the handshake reply, so the
        // port never interleaves or reorders replies.
        EXPECT_EQ(HostTerminal::bytesOf(arrivals),
                  kestrix::testing::concat({recordReply, {0xA5, 0x00, 0x00, 0x00, 0x5A}}));
        ASSERT_EQ(arrivals.size(), recordReply.size() + 5);
        // Index sentAtOnce is the first held-back byte.
        EXPECT_GE(arrivals[c.sentAtOnce].at - sent, c.heldBackUntil);
        // A reader late with one answer is late with the next.
        EXPECT_GE(arrivals[recordReply.size()].at - sent, c.heldBackUntil);
        // Both requests reach the reader even though the second came while the first reply was
        // still held back.
        EXPECT_EQ(f.reader.requestCodes(), (Bytes{0x01, 0x00}));
    }
}

TEST(PtyPort, TimedFaultsKeepTheirTimesOnTheLine)
{
    // The same count reply for the 1000 sample records as in the first test.
    const Bytes countReply = {0xA5, 0x04, 0x02, 0xE8, 0x03, 0xF1, 0x5A};
    struct NotBefore {
        std::size_t index;
        // After the request was sent, on top of the wire time of the bytes
        // before this one.
        milliseconds pause;
    };
    struct Case {
        std::string name;
        unsigned baud;
        std::vector<FaultRule> rules; // on query-count
        Bytes seen;
        std::vector<NotBefore> notBefore;
        // A byte that comes in a burst of its own, not in the read before it.
        std::optional<std::size_t> burstStartsAt;
    };
    // The first and third cases show the defaults: a stray 00 4 ms after the reply, and the noise
    // 00 FF A5 5A 5 ms after the request. In the delay cases the stray and noise times add onto
    // the delay: 24 + 20 = 44 ms and 24 + 5 = 29 ms.
    const std::vector<Case> cases = {
        {"stray: one 00, 4 ms after the reply's last byte is on the wire",
         9600,
         {{FaultKind::StrayBytes, 0x04, 1, none}},
         kestrix::testing::concat({countReply, {0x00}}),
         {{7, 4ms}},
         none},
        {"stray=30/0d0a, a burst of its own",
         0,
         {{FaultKind::StrayBytes, 0x04, 1, none, 30ms, {0x0D, 0x0A}}},
         kestrix::testing::concat({countReply, {0x0D, 0x0A}}),
         {{7, 30ms}},
         7},
        {"noise: 00 ff a5 5a 5 ms after the request, before the reply",
         9600,
         {{FaultKind::Noise, 0x04, 1, none}},
         kestrix::testing::concat({{0x00, 0xFF, 0xA5, 0x5A}, countReply}),
         {{0, 5ms}, {4, 5ms}},
         none},
        {"noise=20/a55a",
         0,
         {{FaultKind::Noise, 0x04, 1, none, 20ms, {0xA5, 0x5A}}},
         kestrix::testing::concat({{0xA5, 0x5A}, countReply}),
         {{0, 20ms}, {2, 20ms}},
         none},
        {"delay=24: the healthy reply, late",
         9600,
         {{FaultKind::Delay, 0x04, 1, none, 24ms}},
         countReply,
         {{0, 24ms}},
         none},
        {"delay=24 with stray=20: the stray 20 ms after the delayed reply",
         0,
         {{FaultKind::Delay, 0x04, 1, none, 24ms}, {FaultKind::StrayBytes, 0x04, 1, none, 20ms}},
         kestrix::testing::concat({countReply, {0x00}}),
         {{0, 24ms}, {7, 44ms}},
         7},
        {"delay=24 with noise: the noise 24 + 5 ms after the request",
         9600,
         {{FaultKind::Noise, 0x04, 1, none}, {FaultKind::Delay, 0x04, 1, none, 24ms}},
         kestrix::testing::concat({{0x00, 0xFF, 0xA5, 0x5A}, countReply}),
         {{0, 29ms}, {4, 29ms}},
         none},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PortFixture f(c.baud);
        for (const auto &rule : c.rules)
            f.reader.addFault(rule);
        // Built apart from the fixture's so that the bounds below can add the same wire time the
        // port's pace gives the bytes before each checked index.
        const WirePace pace(c.baud);
        const auto sent = TestClock::now();
        f.host.send(request(0x04));
        const auto arrivals = f.host.receive(c.seen.size());
        EXPECT_EQ(HostTerminal::bytesOf(arrivals), c.seen);
        ASSERT_EQ(arrivals.size(), c.seen.size());
        for (const auto &bound : c.notBefore) {
            // Noise bytes and reply bytes share one bound when the noise's wire time is added.
            // Index 4 in the noise case is the reply's first byte, right behind the four noise
            // bytes.
            EXPECT_GE(arrivals[bound.index].at - sent, bound.pause + pace.durationOf(bound.index))
                << "byte " << bound.index;
        }
        if (c.burstStartsAt) {
            // A strictly later arrival than the byte before shows the burst was not delivered in
            // the same read as the reply's end.
            EXPECT_GT(arrivals[*c.burstStartsAt].at, arrivals[*c.burstStartsAt - 1].at);
        }
    }
}

TEST(PtyPort, FaultsSetWhileServingApplyToTheNextRequest)
{
    PortFixture f;
    EXPECT_EQ(kestrix::testing::exchange(f.host, request(0x00), 5).size(), 5u);
    // Added after the port has already served a request: the port must pick up rules set while it
    // runs. 1 and 1u limit the extra 00 to the very next reply.
    f.reader.addFault({FaultKind::TrailingByte, std::nullopt, 1, 1u});
    EXPECT_EQ(kestrix::testing::exchange(f.host, request(0x00), 6), (Bytes{0xA5, 0x00, 0x00, 0x00, 0x5A, 0x00}));
    // The rule's single use is spent, so the third reply is the plain handshake again.
    EXPECT_EQ(kestrix::testing::exchange(f.host, request(0x00), 5), (Bytes{0xA5, 0x00, 0x00, 0x00, 0x5A}));
}

} // namespace
} // namespace kestsim
