// SPDX-License-Identifier: MIT
// Which rows of the list are in a file, through everything that changes the
// list; and the operator's texts with their blanks filled.
#include "record_list.h"

#include <gtest/gtest.h>

#include "filled_in.h"

namespace kestrix {
namespace {

RowTexts row(int s, std::string card) { return RowTexts{sequenceText(s), std::move(card), "2024/01/27 13:12:07", " "}; }

std::vector<bool> savedMarks(const RecordList &list)
{
    std::vector<bool> marks;
    for (std::size_t i = 0; i < list.size(); ++i)
        marks.push_back(list.saved(i));
    return marks;
}

TEST(RecordList, KnowsWhichRowsAreInAFile)
{
    RecordList list;
    EXPECT_EQ(list.unsavedCount(), 0u);
    list.append(row(1, "A"));
    list.append(row(2, "B"));
    EXPECT_EQ(list.unsavedCount(), 2u);
    list.markAllSaved();
    list.append(row(3, "A"));
    list.append(row(4, "C"));
    EXPECT_EQ(list.unsavedCount(), 2u);
    EXPECT_EQ(savedMarks(list), (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(list.unsavedRows(), (std::vector<RowTexts>{row(3, "A"), row(4, "C")}));

    // Duplicates removed: B (saved) then A (the later, unsaved) then C,
    // renumbered, each with its own mark.
    list.removeDuplicateCards();
    EXPECT_EQ(list.rows(), (std::vector<RowTexts>{row(1, "B"), row(2, "A"), row(3, "C")}));
    EXPECT_EQ(savedMarks(list), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(list.unsavedCount(), 2u);

    list.clear();
    EXPECT_EQ(list.unsavedCount(), 0u);
    list.replaceAll({row(1, "X")});
    EXPECT_EQ(list.unsavedCount(), 1u);
}

TEST(RecordList, KeepingEveryOrNoRowKeepsTheCountRight)
{
    RecordList list;
    for (int i = 1; i <= 3; ++i)
        list.append(row(i, std::string(1, static_cast<char>('A' + i))));
    list.markAllSaved();
    list.keepOnly({0, 1, 2});
    EXPECT_EQ(list.unsavedCount(), 0u);
    list.keepOnly({});
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.unsavedCount(), 0u);
}

TEST(FilledIn, FillsEachBlankOnceWhateverTheValuesHold)
{
    const struct {
        const char *format;
        std::initializer_list<std::string_view> values;
        std::string expected;
    } cases[] = {
        {"共读取 %1 条记录 !", {"12"}, "共读取 12 条记录 !"},
        {"读卡器上有 %1 条记录，列表中只有 %2 条。", {"300", "120"}, "读卡器上有 300 条记录，列表中只有 120 条。"},
        {"%2 then %1", {"a", "b"}, "b then a"},
        {"file %1: %2", {"/tmp/100%2.csv", "x"}, "file /tmp/100%2.csv: x"}, // a value is never a blank
        {"%1 and %3", {"a"}, "a and %3"},                                   // a blank without a value stays
        {"100%", {"a"}, "100%"},
        {"%%1", {"a"}, "%a"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(filledIn(c.format, c.values), c.expected) << c.format;
}

} // namespace
} // namespace kestrix
