// SPDX-License-Identifier: MIT
#include "kestsim/answer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "kestsim/sample_records.h"
#include "wire_bytes.h"

namespace kestsim {
namespace {

using kestrix::testing::Bytes;
using kestrix::testing::concat;
using kestrix::testing::filled;
using kestrix::testing::reply;
using kestrix::testing::request;
using kestrix::testing::statusReply;

// Fills every byte of a CompareEntry from filled(), so a reply carrying the entry can be compared
// directly with filled() output of the same start value.
CompareEntry entryOf(std::uint8_t first)
{
    CompareEntry entry{};
    const auto bytes = filled(entry.size(), first);
    std::copy(bytes.begin(), bytes.end(), entry.begin());
    return entry;
}

// A reader with 1000 records, entry 5 of the comparison list loaded and
// recognisable domain and key.
ReaderState loadedReader()
{
    // Each case below copies this state, so a request that changes it never leaks into the next
    // case. The domain and key bytes differ from those the set cases send, so a wrongly stored
    // value would show.
    ReaderState state;
    state.records = sampleRecords(1000);
    state.compareList[5] = entryOf(0x40);
    const auto domain = filled(20, 0x10);
    std::copy(domain.begin(), domain.end(), state.domain.begin());
    const auto key = filled(15, 0x60);
    std::copy(key.begin(), key.end(), state.key.begin());
    return state;
}

// The raw bytes of one stored record, used to build the data reply expected for a read.
Bytes recordBytes(const ReaderState &state, std::size_t index)
{
    return {state.records[index].begin(), state.records[index].end()};
}

// One request frame and the frame expected back; nullopt means the reader must send nothing at
// all.
struct AnswerCase {
    std::string name;
    Bytes request;
    std::optional<Bytes> reply;
};

TEST(Answer, EachRequestGetsTheReaderReply)
{
    const ReaderState reference = loadedReader();
    // BCD digit pairs: century 20, year 24, month 12, day 31, then 23:59:58.
    const Bytes clock2024 = {0x20, 0x24, 0x12, 0x31, 0x23, 0x59, 0x58};
    // request(0x00) is AA 00 00 00 55, as the CLI log test shows, so byte 3 is its checksum.
    // Flipping one bit there keeps the frame's shape and breaks only the checksum.
    const Bytes badChecksum = [] {
        auto frame = request(0x00);
        frame[3] ^= 0x01;
        return frame;
    }();
    // Overwrites the closing byte while the length and checksum stay valid, so only the end-byte
    // check can reject the frame.
    const Bytes noEndByte = [] {
        auto frame = request(0x04);
        frame.back() = 0x00;
        return frame;
    }();

    // Expected replies traced by hand. The count 1000 goes low byte first as E8 03. The checksum
    // is the byte sum of code, length and data: 04 + 02 + E8 + 03 = F1. Record numbers are read
    // the same way, so E7 03 is 999 and E8 03 is the first index past the end. A request that
    // takes no payload is refused with status 1 when one is sent. Get domain answers 23 bytes: the
    // 20 stored bytes and 3 zeros.
    const std::vector<AnswerCase> cases = {
        {"handshake", request(0x00), Bytes{0xA5, 0x00, 0x00, 0x00, 0x5A}},
        {"query count of 1000", request(0x04), Bytes{0xA5, 0x04, 0x02, 0xE8, 0x03, 0xF1, 0x5A}},
        {"read first record", request(0x01, {0, 0}), reply(0x01, recordBytes(reference, 0))},
        {"read record 999 (hi byte used)", request(0x01, {0xE7, 0x03}), reply(0x01, recordBytes(reference, 999))},
        {"read record past the end", request(0x01, {0xE8, 0x03}), Bytes{0xA5, 0x01, 0x01, 0x01, 0x03, 0x5A}},
        {"read record without a number", request(0x01), statusReply(0x01, 1)},
        {"delete all records", request(0x02), Bytes{0xA5, 0x02, 0x01, 0x00, 0x03, 0x5A}},
        {"set clock", request(0x05, clock2024), statusReply(0x05, 0)},
        {"set clock, leap day", request(0x05, {0x20, 0x24, 0x02, 0x29, 0, 0, 0}), statusReply(0x05, 0)},
        {"set clock, not BCD", request(0x05, {0x20, 0x24, 0x1A, 0x01, 0, 0, 0}), statusReply(0x05, 1)},
        {"set clock, month 13", request(0x05, {0x20, 0x24, 0x13, 0x01, 0, 0, 0}), statusReply(0x05, 1)},
        {"set clock, 30 February", request(0x05, {0x20, 0x24, 0x02, 0x30, 0, 0, 0}), statusReply(0x05, 1)},
        {"set clock, hour 24", request(0x05, {0x20, 0x24, 0x01, 0x01, 0x24, 0, 0}), statusReply(0x05, 1)},
        {"set clock, second 60", request(0x05, {0x20, 0x24, 0x01, 0x01, 0, 0, 0x60}), statusReply(0x05, 1)},
        {"set clock, short", request(0x05, {0x20, 0x24, 0x01, 0x01, 0, 0}), statusReply(0x05, 1)},
        {"load comparison entry", request(0x06, concat({{0x34, 0x12}, filled(16, 0)})), statusReply(0x06, 0)},
        {"load comparison entry, short", request(0x06, concat({{0x34, 0x12}, filled(15, 0)})), statusReply(0x06, 1)},
        {"delete comparison list", request(0x07), statusReply(0x07, 0)},
        {"read comparison entry", request(0x08, {5, 0}), reply(0x08, concat({filled(16, 0x40), Bytes(14, 0)}))},
        {"read comparison entry never loaded", request(0x08, {6, 0}), statusReply(0x08, 1)},
        {"set domain", request(0x09, filled(20, 0x80)), statusReply(0x09, 0)},
        {"set domain, 19 bytes", request(0x09, filled(19, 0x80)), statusReply(0x09, 1)},
        {"get domain", request(0x0A), reply(0x0A, concat({filled(20, 0x10), Bytes(3, 0)}))},
        {"get domain with a payload", request(0x0A, {0}), statusReply(0x0A, 1)},
        {"set key", request(0x0B, filled(15, 0x90)), statusReply(0x0B, 0)},
        {"get key", request(0x0C), reply(0x0C, filled(15, 0x60))},
        {"unused code 0x03", request(0x03), Bytes{0xA5, 0x03, 0x01, 0x01, 0x05, 0x5A}},
        {"unknown code 0x0D", request(0x0D), statusReply(0x0D, 1)},
        {"unknown code 0xFF", request(0xFF, {1, 2}), statusReply(0xFF, 1)},
        {"bad checksum", badChecksum, std::nullopt},
        {"no end byte", noEndByte, std::nullopt},
        {"frame shorter than its length", Bytes{0xAA, 0x01, 0x02, 0x00, 0x03, 0x55}, std::nullopt},
        {"not a request", reply(0x00), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy per case keeps a delete or a set from changing what later cases read.
        ReaderState state = reference;
        EXPECT_EQ(answerRequest(state, c.request), c.reply);
    }
}

TEST(Answer, SetClockStoresTheDecodedTimeAndKeepsTheCenturyRaw)
{
    ReaderState state;
    // ASSERT rather than EXPECT, because the clock check means nothing if the request got no
    // reply.
    ASSERT_TRUE(answerRequest(state, request(0x05, {0x20, 0x24, 0x12, 0x31, 0x23, 0x59, 0x58})));
    // The century byte 0x20 is kept as it arrived. The other fields are stored as plain numbers,
    // so 0x24 becomes 24.
    EXPECT_EQ(state.clock, (ReaderClock{0x20, 24, 12, 31, 23, 59, 58}));
}

TEST(Answer, RejectedClockLeavesTheClockAlone)
{
    ReaderState state;
    state.clock = {0x20, 23, 6, 15, 10, 20, 30};
    // 0x3A is not a BCD digit pair, so the whole request is refused. Not even the valid year or
    // month may be written.
    answerRequest(state, request(0x05, {0x20, 0x24, 0x12, 0x3A, 0, 0, 0}));
    EXPECT_EQ(state.clock, (ReaderClock{0x20, 23, 6, 15, 10, 20, 30}));
}

TEST(Answer, DeleteAllEmptiesTheReader)
{
    ReaderState state = loadedReader();
    answerRequest(state, request(0x02));
    EXPECT_TRUE(state.records.empty());
    // An emptied reader still answers the count, as zero in two bytes. Reading record 0 now gets
    // status 1.
    EXPECT_EQ(answerRequest(state, request(0x04)), reply(0x04, {0, 0}));
    EXPECT_EQ(answerRequest(state, request(0x01, {0, 0})), statusReply(0x01, 1));
}

TEST(Answer, ComparisonListLoadsReadsBackAndClears)
{
    ReaderState state;
    // Entry numbers go low byte first. FF FF and 00 01 show that both bytes are used. After two
    // loads the list holds 2 entries, so entries are kept under their number, not in a table of
    // fixed size.
    answerRequest(state, request(0x06, concat({{0xFF, 0xFF}, filled(16, 0xA0)})));
    answerRequest(state, request(0x06, concat({{0x00, 0x01}, filled(16, 0xB0)})));
    EXPECT_EQ(state.compareList.size(), 2u);
    EXPECT_EQ(answerRequest(state, request(0x08, {0xFF, 0xFF})), reply(0x08, concat({filled(16, 0xA0), Bytes(14, 0)})));
    EXPECT_EQ(answerRequest(state, request(0x08, {0x00, 0x01})), reply(0x08, concat({filled(16, 0xB0), Bytes(14, 0)})));

    answerRequest(state, request(0x07));
    EXPECT_TRUE(state.compareList.empty());
    EXPECT_EQ(answerRequest(state, request(0x08, {0xFF, 0xFF})), statusReply(0x08, 1));
}

TEST(Answer, DomainAndKeyReadBackWhatWasSet)
{
    ReaderState state;
    answerRequest(state, request(0x09, filled(20, 0x21)));
    answerRequest(state, request(0x0B, filled(15, 0x31)));
    // The domain comes back padded with three zero bytes; the key comes back as its 15 bytes
    // alone.
    EXPECT_EQ(answerRequest(state, request(0x0A)), reply(0x0A, concat({filled(20, 0x21), Bytes(3, 0)})));
    EXPECT_EQ(answerRequest(state, request(0x0C)), reply(0x0C, filled(15, 0x31)));
}

TEST(Answer, MalformedFrameChangesNothing)
{
    ReaderState state = loadedReader();
    auto deleteAll = request(0x02);
    // XOR with FF spoils the checksum byte, so the delete must not run and all 1000 records must
    // remain.
    deleteAll[3] ^= 0xFF;
    EXPECT_EQ(answerRequest(state, deleteAll), std::nullopt);
    EXPECT_EQ(state.records.size(), 1000u);
}

} // namespace
} // namespace kestsim
