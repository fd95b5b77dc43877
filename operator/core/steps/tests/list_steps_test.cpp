// SPDX-License-Identifier: MIT
// Saving the list to CSV and removing duplicate card numbers.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "row_texts.h"
#include "steps_fixture.h"
#include "kestrix_testing/hex.h"
#include "kestrix_testing/test_files.h"

namespace kestrix::testing {

namespace {

using S = KestrixController;

// Passes a fixed date of 2024-05-06 07:08 and the given second and flag to makeRecord, so rows of
// one card differ only in time and flag.
kestsim::Record cardRecord(const char *card, int second, std::uint8_t flag)
{
    return kestsim::makeRecord(card, {2024, 5, 6, 7, 8, second}, flag);
}

// "序号,卡号,时间,标记 \n" in GBK.
const std::string kHeader = unhex("d0f2bac52cbfa8bac52ccab1bce42cb1eabcc7200a");

} // namespace

// Both dialogs return the same path. The expected file holds the header once and the rows twice,
// so the second save appends to the file and does not write the header again.
TEST_F(StepsTest, SavingTwiceAppendsRowsAndWritesTheHeaderOnce)
{
    auto &reader = connectedReader(0);
    reader.setRecords({cardRecord("999 000000000001", 1, 0), cardRecord("999 000000000002", 2, 3)});
    press(&S::readAll);

    TempDir dir;
    const std::string path = dir.file("records.csv");
    // One queued choice for each file dialog, used in the order the dialogs open.
    toolkit.fileChoices = {path, path};
    press(&S::saveFile);
    press(&S::saveFile);
    EXPECT_EQ(said(), (std::vector<std::string>{"文件保存成功 !", "文件保存成功 !"}));

    // Row layout: a five-digit sequence, the card, the time with slashes and leading zeros, then
    // the flag. Flag 0 is written as a single space and flag 3 as "3".
    const std::string rowsBytes = "00001,999 000000000001,2024/05/06 07:08:01, \n"
                                  "00002,999 000000000002,2024/05/06 07:08:02,3\n";
    EXPECT_EQ(readFile(path), kHeader + rowsBytes + rowsBytes);

    // Two dialogs are recorded, one for each save; only the options of the first are checked.
    ASSERT_EQ(toolkit.fileDialogs.size(), 2u);
    const auto &options = toolkit.fileDialogs[0];
    EXPECT_EQ(options.filters, (std::vector<std::string>{"Microsoft Excel(*.csv)", "All Files(*.*)"}));
    EXPECT_EQ(options.defaultSuffix, "csv");
    EXPECT_TRUE(options.confirmOverwrite);
}

// With no rows, the new file gets the header alone, and the existing file keeps its "kept\n"
// unchanged. A save of an empty list therefore never truncates a file or adds a second header to
// it.
TEST_F(StepsTest, SavingAnEmptyList)
{
    TempDir dir;
    const std::string fresh = dir.file("new.csv");
    const std::string existing = dir.file("old.csv");
    writeFile(existing, "kept\n");
    toolkit.fileChoices = {fresh, existing};
    press(&S::saveFile);
    press(&S::saveFile);
    EXPECT_EQ(said(), (std::vector<std::string>{"文件保存成功 !", "文件保存成功 !"}));
    EXPECT_EQ(readFile(fresh), kHeader);
    EXPECT_EQ(readFile(existing), "kept\n");
}

// No file choice is queued, so the dialog returns nothing. The only event expected is the dialog
// itself: no message is shown and nothing is written.
TEST_F(StepsTest, SaveCancelledDoesNothing)
{
    press(&S::saveFile);
    EXPECT_EQ(toolkit.events, std::vector<std::string>{"file dialog"});
}

// Three targets that cannot be written: a directory, /dev/full (where every write fails for lack
// of space), and a file without write permission. For each one at least one message must appear,
// none may be the success text, and some warning must contain the path.
TEST_F(StepsTest, SaveThatFailsNamesTheFileAndNeverClaimsSuccess)
{
    connectedReader(2);
    press(&S::readAll);
    TempDir dir;
    const std::string readOnly = dir.file("locked.csv");
    writeFile(readOnly, "");
    ::chmod(readOnly.c_str(), 0444);
    const bool root = ::geteuid() == 0; // root writes read-only files anyway

    std::vector<std::string> targets = {dir.path(), "/dev/full"};
    // The read-only target is left out under root, since root can write to it and the save would
    // succeed.
    if (!root)
        targets.push_back(readOnly);
    for (const auto &target : targets) {
        // Clears the messages left by the previous target, so each target is judged only by its
        // own save.
        toolkit.forget();
        toolkit.fileChoices = {target};
        press(&S::saveFile);
        ASSERT_FALSE(toolkit.messages.empty()) << target;
        bool named = false;
        for (const auto &m : toolkit.messages) {
            EXPECT_NE(m.text, "文件保存成功 !") << target;
            named = named || (m.icon == MessageIcon::Warning && m.text.find(target) != std::string::npos);
        }
        EXPECT_TRUE(named) << target << ": no warning names it; said " << toolkit.messages[0].text;
    }
}

// For each card the row kept is the one that comes last in the list, and the kept rows stay in the
// order of those last positions. AAA is kept at its third row, CCC at its fourth and BBB at its
// fifth. They are then renumbered 00001 to 00003, and the zero flag of CCC shows as a space.
TEST_F(StepsTest, DuplicatesKeepTheLastRowOfEachCard)
{
    auto &reader = connectedReader(0);
    reader.setRecords({cardRecord("AAA 000000000001", 1, 1), cardRecord("BBB 000000000002", 2, 2),
                       cardRecord("AAA 000000000001", 3, 3), cardRecord("CCC 000000000003", 4, 0),
                       cardRecord("BBB 000000000002", 5, 1)});
    press(&S::readAll);
    // Clears the reads of readAll, so the count checked at the end shows that removing duplicates
    // sends nothing to the reader.
    reader.clearRequests();
    // The reset count is taken before the step, so the check below asks for exactly one reset.
    const auto resets = view.resets;
    press(&S::removeDuplicates);
    EXPECT_EQ(rows().rows(), (std::vector<RowTexts>{{"00001", "AAA 000000000001", "2024/05/06 07:08:03", "3"},
                                                    {"00002", "CCC 000000000003", "2024/05/06 07:08:04", " "},
                                                    {"00003", "BBB 000000000002", "2024/05/06 07:08:05", "1"}}));
    EXPECT_EQ(view.resets, resets + 1) << "the view is told the list changed";
    EXPECT_EQ(view.rowsShown, 3u);
    EXPECT_EQ(reader.requestCount(), 0u);
}

// An empty list stays empty. A single row read by readOne carries its record number (00003), and
// duplicate removal only renumbers it to 00001.
TEST_F(StepsTest, DuplicatesOnShortListsOnlyRenumber)
{
    press(&S::removeDuplicates);
    EXPECT_TRUE(rows().empty());

    auto &reader = connectedReader(0);
    reader.setRecords(kestsim::sampleRecords(3));
    type(Field::SingleNumber, "3");
    press(&S::readOne);
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].sequence, "00003");
    press(&S::removeDuplicates);
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].sequence, "00001");
}

} // namespace kestrix::testing
