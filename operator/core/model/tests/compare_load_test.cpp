// SPDX-License-Identifier: MIT
#include "compare_table.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "compare_entries.h"
#include "csv_export.h"
#include "kestrix_testing/test_files.h"

namespace kestrix {
namespace {

using kestrix::testing::entries;
using kestrix::testing::tableEntries;
using kestrix::testing::TempDir;
using kestrix::testing::writeFile;

// A list written by the export loads back with its cards in list order, and found counts its rows.
TEST(LoadCompareFile, ReadsBackAnExportedList)
{
    TempDir dir;
    const std::string path = dir.file("list.csv");
    // The export writes its header first, so every row follows a line feed, which the scan needs
    // to see a row at all.
    ASSERT_TRUE(appendRowsToCsv(path, {{"00001", "999 012345678901", "2024/01/27 13:12:07", " "},
                                       {"00002", "999 012345678902", "2024/01/27 13:12:08", "1"},
                                       {"00003", "999 012345678903", "2024/01/27 13:12:09", " "}})
                    .saved);
    CompareTable table;
    const CompareFileLoad load = loadCompareFile(path, table);
    EXPECT_TRUE(load.loaded);
    EXPECT_EQ(load.reason, "");
    EXPECT_FALSE(load.tooLarge);
    EXPECT_EQ(load.found, 3u);
    EXPECT_EQ(tableEntries(table), entries({"999 012345678901", "999 012345678902", "999 012345678903"}));
}

TEST(LoadCompareFile, ReadsOnlyTheFirst64KiB)
{
    // One row whose card ends at the 65536th byte, one just after; the
    // warning starts at 65536 bytes, one more than a whole file reads.
    const struct {
        std::size_t size;
        std::size_t rowAt;
        std::size_t found;
        bool tooLarge;
    } cases[] = {
        {0, 0, 0, false},        {65535, 65512, 1, false}, {65536, 65513, 1, true},
        {70000, 65513, 1, true}, {70000, 65514, 0, true},
    };
    for (const auto &c : cases) {
        TempDir dir;
        std::string bytes(c.size, 'x');
        // An empty file has no room for the row: it loads, with nothing found and no warning.
        if (c.size > 0)
            bytes.replace(c.rowAt, 23, "\n00001,CCCCCCCCCCCCCCCC");
        writeFile(dir.file("list.csv"), bytes);
        CompareTable table;
        const CompareFileLoad load = loadCompareFile(dir.file("list.csv"), table);
        EXPECT_TRUE(load.loaded) << c.size;
        EXPECT_EQ(load.tooLarge, c.tooLarge) << c.size;
        EXPECT_EQ(load.found, c.found) << c.size << " bytes, row at " << c.rowAt;
        // Every case finds at most one row, far below the table's 1000 entries, so the count
        // matches found.
        EXPECT_EQ(table.count, static_cast<int>(c.found));
    }
}

TEST(LoadCompareFile, FailuresSayWhichFileAndWhyAndLeaveTheTableEmpty)
{
    TempDir dir;
    writeFile(dir.file("plain"), "");
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {dir.file("missing.csv"), "无法读取文件 “" + dir.file("missing.csv") + "”：文件不存在"},
        {dir.file("missing/list.csv"), "无法读取文件 “" + dir.file("missing/list.csv") + "”：文件不存在"},
        {dir.path(), "无法读取文件 “" + dir.path() + "”：这是一个文件夹"},
        {dir.file("plain/list.csv"), "无法读取文件 “" + dir.file("plain/list.csv") + "”：路径中有一段不是文件夹"},
    };
    for (const auto &c : cases) {
        CompareTable table;
        table.count = 7; // a list loaded before
        const CompareFileLoad load = loadCompareFile(c.path, table);
        EXPECT_FALSE(load.loaded) << c.path;
        EXPECT_EQ(load.reason, c.reason);
        EXPECT_EQ(table.count, 0) << c.path;
        EXPECT_EQ(load.found, 0u) << c.path;
    }
}

TEST(LoadCompareFile, UnreadableFileIsRefused)
{
    // Root would read the file despite its mode, so the case cannot fail there.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads files without read permission";
    TempDir dir;
    const std::string path = dir.file("list.csv");
    // The content is a proper row, so only the missing read permission can refuse it.
    writeFile(path, "\n00001,CARD1,2024/01/27 13:12:07, \n");
    // Mode 0200 lets the owner write but not read.
    ASSERT_EQ(::chmod(path.c_str(), 0200), 0);
    CompareTable table;
    const CompareFileLoad load = loadCompareFile(path, table);
    EXPECT_FALSE(load.loaded);
    EXPECT_EQ(load.reason, "无法读取文件 “" + path + "”：权限不足");
    EXPECT_EQ(table.count, 0);
}

TEST(LoadCompareFile, OnlyRegularFilesAreRead)
{
    // A pipe nobody writes to used to hold the load in open() for good; a
    // device read as a file of whatever it gives.
    TempDir dir;
    // Each refused path comes with the cause text the reason must end in, and one of them is a
    // pipe.
    const auto refused = kestrix::testing::makeRefusedPaths(dir);
    const std::string &fifo = refused.fifo;
    for (const auto &c : refused.cases) {
        CompareTable table;
        table.count = 7; // a list loaded before
        CompareFileLoad load;
        EXPECT_TRUE(kestrix::testing::returnsWithin10s([&] { load = loadCompareFile(c.path, table); }, fifo)) << c.path;
        EXPECT_FALSE(load.loaded) << c.path;
        EXPECT_EQ(load.reason, "无法读取文件 “" + c.path + "”：" + c.what);
        // A refused load clears the table just as a missing file does.
        EXPECT_EQ(table.count, 0) << c.path;
    }
}

TEST(LoadCompareFile, PipeWithAWriterIsNotRead)
{
    TempDir dir;
    const std::string fifo = dir.file("pipe");
    kestrix::testing::makeFifo(fifo);
    // On Linux a FIFO opened read-write does not wait for another end, so the pipe now has a
    // writer and a load's open() could succeed.
    int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    const std::string rows = "header\n00001,CARD1,2024/01/27 13:12:07, \n";
    // The pipe holds a header and a row, bytes a load would take if it read the pipe.
    ASSERT_EQ(::write(writer, rows.data(), rows.size()), static_cast<ssize_t>(rows.size()));
    CompareTable table;
    CompareFileLoad load;
    // The third callable closes the writer and leaves -1 in it; the ASSERT_GE after the check then
    // requires that it was not run.
    EXPECT_TRUE(kestrix::testing::returnsWithin10s([&] { load = loadCompareFile(fifo, table); }, fifo,
                                                   [&] { ::close(std::exchange(writer, -1)); }));
    EXPECT_EQ(load.reason, "无法读取文件 “" + fifo + "”：这是一个管道");
    ASSERT_GE(writer, 0);
    // The writer's bytes are still in the pipe, for whoever reads it.
    std::string left(rows.size() + 1, '\0');
    // Asking one byte more than was written and getting exactly the written count shows the load
    // took none of them.
    EXPECT_EQ(::read(writer, left.data(), left.size()), static_cast<ssize_t>(rows.size()));
    ::close(writer);
}

} // namespace
} // namespace kestrix
