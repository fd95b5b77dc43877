// SPDX-License-Identifier: MIT
#include "kestsim/request_framer.h"

#include <gtest/gtest.h>

#include "wire_bytes.h"

namespace kestsim {
namespace {

using kestrix::testing::Bytes;
using kestrix::testing::concat;
using kestrix::testing::request;

// Feeds a whole buffer in one call and returns every frame it completed, partial leftovers staying
// inside the framer.
std::vector<FramedRequest> feedAll(RequestFramer &framer, const Bytes &bytes) { return framer.feed(bytes); }

TEST(RequestFramer, SkipsNoiseBeforeTheStartByte)
{
    RequestFramer framer;
    // The noise contains 0x55, an end byte. It is skipped like the rest because no start byte came
    // before it.
    const auto frames = feedAll(framer, concat({{0x00, 0x55, 0x13}, request(0x04)}));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].bytes, request(0x04));
    EXPECT_TRUE(frames[0].wellFormed);
}

TEST(RequestFramer, JoinsAFrameArrivingInPieces)
{
    RequestFramer framer;
    const auto frame = request(0x01, {0x02, 0x00});
    // Every byte but the last completes nothing, so feed returns an empty list each time while the
    // framer keeps the partial frame.
    for (std::size_t i = 0; i + 1 < frame.size(); ++i) {
        EXPECT_TRUE(framer.feed(std::span(&frame[i], 1)).empty());
    }
    EXPECT_TRUE(framer.hasPartialFrame());
    const auto frames = framer.feed(std::span(&frame.back(), 1));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].bytes, frame);
    EXPECT_FALSE(framer.hasPartialFrame());
}

TEST(RequestFramer, SplitsBackToBackFrames)
{
    RequestFramer framer;
    const auto frames = feedAll(framer, concat({request(0x00), request(0x08, {1, 0})}));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].bytes, request(0x00));
    EXPECT_EQ(frames[1].bytes, request(0x08, {1, 0}));
}

TEST(RequestFramer, HandsOutABadFrameWholeAndCarriesOn)
{
    RequestFramer framer;
    // Twenty 0xAA payload bytes: the framer must follow the length field rather than restart at
    // each start byte. Index size−2 is the checksum.
    auto bad = request(0x09, Bytes(20, 0xAA)); // start bytes inside the payload
    bad[bad.size() - 2] ^= 0x01;
    auto noEnd = request(0x00);
    // A wrong end byte still yields one malformed frame of the declared size, and the request
    // after it is found as usual.
    noEnd.back() = 0x56;
    const auto frames = feedAll(framer, concat({bad, noEnd, request(0x0C)}));
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].bytes, bad);
    EXPECT_FALSE(frames[0].wellFormed);
    EXPECT_FALSE(frames[1].wellFormed);
    EXPECT_EQ(frames[2].bytes, request(0x0C));
    EXPECT_TRUE(frames[2].wellFormed);
}

TEST(RequestFramer, DroppingAPartialFrameStartsAfresh)
{
    RequestFramer framer;
    feedAll(framer, {0xAA, 0x09, 0x14, 0x01});
    // dropPartialFrame hands back exactly the buffered bytes and clears them, so the next request
    // is framed from its own start byte.
    EXPECT_EQ(framer.dropPartialFrame(), (Bytes{0xAA, 0x09, 0x14, 0x01}));
    const auto frames = feedAll(framer, request(0x00));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0].wellFormed);
}

} // namespace
} // namespace kestsim
