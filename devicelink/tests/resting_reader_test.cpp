// SPDX-License-Identifier: MIT
// Readers still busy after each reply: one ignores a request that comes
// sooner than it needs after the last byte it sent, one refuses it with a
// "failed" status reply. The learned pace loses no record to either, and it
// learns the rest after a few calls (the same download with the learning
// taken out loses records: native_only_test.cpp).
#include <cstring>
#include <string>

#include "kestsim/command.h"
#include "link_fixture.h"

using kestsim::FaultKind;
using kestsim::FaultRule;
using std::chrono::milliseconds;
using namespace std::chrono_literals;

namespace {

constexpr std::size_t kRecords = 40;

struct Download {
    int failed = 0;
    int wrong = 0;
};

template <typename Read> Download download(const kestsim::VirtualReader &reader, Read read)
{
    Download d;
    const auto records = reader.records();
    for (std::uint16_t n = 0; n < records.size(); ++n) {
        TagRecord record;
        if (read(n, &record) != 1)
            ++d.failed;
        else if (std::memcmp(&record, records[n].data(), sizeof record) != 0)
            ++d.wrong;
    }
    return d;
}

FaultRule restingReader(FaultKind kind, milliseconds need)
{
    return FaultRule{kind, std::nullopt, 1, std::nullopt, need};
}

const char *nameOf(FaultKind kind) { return kind == FaultKind::Rest ? "ignores" : "refuses"; }

} // namespace

TEST_P(LinkTest, AReaderThatNeedsARestLosesNoRecord)
{
    for (const FaultKind kind : {FaultKind::Rest, FaultKind::Busy}) {
        for (const milliseconds need : {8ms, 20ms, 40ms}) {
            std::string which = "a reader that ";
            which += nameOf(kind);
            which += " a request within " + std::to_string(need.count()) + " ms of its reply";
            SCOPED_TRACE(which);
            auto &reader = addReader(3, kRecords);
            ASSERT_EQ(link().connect(), 1) << "each reader is learned from none";
            reader.clearRequests();
            reader.addFault(restingReader(kind, need));
            const Download d = download(reader, [&](std::uint16_t n, TagRecord *r) { return link().readData(n, r); });
            EXPECT_EQ(d.failed, 0);
            EXPECT_EQ(d.wrong, 0);
            // 40 ms is within a few ms of the most the pace may give (the
            // fixed pace's moment); a virtual reader that a busy machine
            // keeps from sending its reply on time may need more than that,
            // and is then served by every call's second attempt, as it
            // should be. The others leave the pace room.
            if (need < 40ms) {
                EXPECT_LE(reader.requestCount(), kRecords + 8)
                    << "a few calls asked twice while the pace learns, not every one";
            }
            std::uint16_t count = 0;
            EXPECT_EQ(link().queryNumber(&count), 1) << "a command with its fixed wait, after the download";
            EXPECT_EQ(count, kRecords);
            reader.clearFaults();
            link().close();
            sim.removeReader(3);
        }
    }
}

// The handshake's reply is found by its start byte: a byte the adapter
// sends when the port opens, in front of it, is no reason to pass the reader.
TEST_P(LinkTest, BytesInFrontOfTheHandshakeReplyDoNotFailTheConnect)
{
    auto &reader = addReader(3, 5);
    reader.addFault(FaultRule{FaultKind::Noise, kestsim::command::kHandshake, 1, std::nullopt, 0ms, {0x00}});
    EXPECT_EQ(link().connect(), 1);
    std::uint16_t count = 0;
    EXPECT_EQ(link().queryNumber(&count), 1);
    EXPECT_EQ(count, 5);
}
