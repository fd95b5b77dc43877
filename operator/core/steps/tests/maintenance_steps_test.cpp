// SPDX-License-Identifier: MIT
// The reader's clock, erasing its records, clearing the list.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "steps_fixture.h"

namespace kestrix::testing {

namespace {
// Command codes that the request frames sent to the virtual reader are compared with.
constexpr std::uint8_t kSetTime = 0x05;
constexpr std::uint8_t kDeleteAll = 0x02;
constexpr std::uint8_t kQueryCount = 0x04;

using S = KestrixController;
} // namespace

// The local time is sent with each value's decimal digits packed as hex digits. So 2031 goes out
// as 0x20 0x31 and 9 as 0x09, and the reader then keeps the year as 31. Once disconnected, the
// same step reports failure.
TEST_F(StepsTest, SetTimeSendsThePcsLocalTime)
{
    auto &reader = connectedReader(1);
    toolkit.now = LocalTime{2031, 7, 4, 9, 5, 3};
    press(&S::setTime);
    EXPECT_TRUE(said().empty()) << "success shows nothing";
    const auto frames = reader.requests();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].code(), kSetTime);
    // Bytes 3 to 9 of the frame hold the year (two bytes), month, day, hour, minute and second.
    EXPECT_EQ(std::vector<std::uint8_t>(frames[0].bytes.begin() + 3, frames[0].bytes.begin() + 10),
              (std::vector<std::uint8_t>{0x20, 0x31, 0x07, 0x04, 0x09, 0x05, 0x03}));
    EXPECT_EQ(reader.clock().year, 31);

    press(&S::disconnect);
    press(&S::setTime);
    EXPECT_EQ(said(), std::vector<std::string>{"设置时间失败 !"});
}

// No answer is queued, so the question gets the scripted default of No. Only the count query is
// sent, no beep sounds, and all 5 records stay on the reader.
TEST_F(StepsTest, EraseAnsweredNoErasesNothing)
{
    auto &reader = connectedReader(5);
    press(&S::deleteAll);
    // Nothing read yet: the reader holds the only copy, and says how many.
    EXPECT_EQ(toolkit.questions, std::vector<std::string>{"Delete all data ?\n读卡器上有 5 条记录，列表中只有 0 条。"});
    EXPECT_TRUE(said().empty());
    EXPECT_TRUE(toolkit.beeps.empty());
    EXPECT_EQ(reader.requestCodes(), std::vector<std::uint8_t>{kQueryCount}) << "only counted";
    EXPECT_EQ(reader.records().size(), 5u);
}

// The records were read but never saved, so the question carries the unsaved warning. After Yes, a
// success message appears and a 1000, 500 beep sounds.
TEST_F(StepsTest, EraseAnsweredYesThenBeeps)
{
    auto &reader = connectedReader(5);
    press(&S::readAll);
    toolkit.forget();
    toolkit.answers = {true};
    press(&S::deleteAll);
    EXPECT_EQ(toolkit.events,
              (std::vector<std::string>{"warning question: Delete all data ?\n列表中有 5 条记录尚未保存。",
                                        "message: 删除所有数据成功 !", "beep"}));
    EXPECT_EQ(toolkit.beeps, (std::vector<std::pair<int, int>>{{1000, 500}}));
    // The first count query and the five 0x01 reads come from readAll. The erase then counts again
    // before sending the delete.
    EXPECT_EQ(reader.requestCodes(),
              (std::vector<std::uint8_t>{kQueryCount, 0x01, 0x01, 0x01, 0x01, 0x01, kQueryCount, kDeleteAll}));
    EXPECT_TRUE(reader.records().empty());
    EXPECT_EQ(rows().size(), 5u) << "the list is not the reader";
}

// With no reader the count cannot be asked, so the plain question is shown. Even after the failure
// message the beep still sounds.
TEST_F(StepsTest, EraseWhileDisconnectedStillBeeps)
{
    toolkit.answers = {true};
    press(&S::deleteAll);
    EXPECT_EQ(toolkit.events,
              (std::vector<std::string>{"question: Delete all data ?", "message: 删除所有数据失败 !", "beep"}));
}

// Clearing touches only the list. It causes one view reset, shows no rows, leaves the bar at 100,
// keeps the typed SingleNumber text, and sends no request to the reader.
TEST_F(StepsTest, ClearEmptiesTheListOnly)
{
    auto &reader = connectedReader(3);
    press(&S::readAll);
    type(Field::SingleNumber, "9");
    reader.clearRequests();
    const auto resets = view.resets;
    press(&S::clearList);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(view.resets, resets + 1) << "the view is told the list changed";
    EXPECT_EQ(view.rowsShown, 0u);
    EXPECT_EQ(view.bar, 100);
    EXPECT_EQ(view.fields[Field::SingleNumber], "9");
    EXPECT_EQ(reader.requestCount(), 0u);
}

} // namespace kestrix::testing
