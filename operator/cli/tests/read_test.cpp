// SPDX-License-Identifier: MIT
// kestlink read against a healthy virtual reader: what it prints, the CSV it
// appends, ranges, duplicates.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "csv_export.h"
#include "tool_fixture.h"

namespace kestrix::testing {
namespace {

using ReadTest = ToolTest;

// The rows of the sample records as the list holds them, numbered from first.
std::vector<kestrix::RowTexts> rowsOf(const std::vector<kestsim::Record> &records, int first)
{
    // Each row is numbered `first` plus the count of rows already built, so with first = 1 seven
    // records come out numbered 1 to 7.
    std::vector<kestrix::RowTexts> rows;
    for (const auto &record : records) {
        TagRecord tag;
        // Only the first sizeof(TagRecord) bytes of each record are copied into the tag.
        std::memcpy(&tag, record.data(), sizeof tag);
        rows.push_back(kestrix::rowFromRecord(tag, first + static_cast<int>(rows.size())));
    }
    return rows;
}

// The bytes the dialog's save gives these rows, appended to `before`.
std::string savedBytes(const std::string &before, const std::vector<kestrix::RowTexts> &rows, const std::string &path)
{
    // The oracle file is rewritten with `before` on every call, so the append starts from exactly
    // the content the tool's file had.
    writeFile(path, before);
    EXPECT_TRUE(kestrix::appendRowsToCsv(path, rows).saved);
    return readFile(path);
}

// Output lines are tab-separated: a five-digit zero-padded sequence number, the card, the time and
// the flag.
TEST_F(ReadTest, CountAndAllRecordsOneALine)
{
    addReader(12);
    const ToolResult count = runTool({"count"});
    EXPECT_EQ(count.status, 0) << count.err;
    EXPECT_EQ(count.out, "12\n");

    const ToolResult read = runTool({"read"});
    EXPECT_EQ(read.status, 0) << read.err;
    const auto got = lines(read.out);
    ASSERT_EQ(got.size(), 12u);
    // The first sample record's flag prints as a single space.
    EXPECT_EQ(got[0], "00001\t999 012345678901\t2024/01/01 08:00:00\t ");
    EXPECT_EQ(got[1], "00002\t999 012346414880\t2024/01/01 08:00:17\t1");
    EXPECT_EQ(got[11].substr(0, 6), "00012\t");
    // Standard error is no terminal: no bar, and nothing else to say.
    EXPECT_EQ(read.err, "");
}

// --pace fixed gives every record its fixed 30 ms before the read, as
// KESTLINK_PACE=fixed does; the trace names the pace at connect.
TEST_F(ReadTest, TheFixedPaceOneOptionAway)
{
    addReader(20);
    ::setenv("KESTLINK_TRACE", "1", 1);
    // Both paces must read all 20 records and name their pace in the trace. Only the fixed pace is
    // timed: 20 records × 30 ms gives a 600 ms lower bound.
    for (const char *pace : {"learned", "fixed"}) {
        SCOPED_TRACE(pace);
        const auto start = std::chrono::steady_clock::now();
        const ToolResult read = runTool({"read", "--pace", pace});
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(read.status, 0) << read.err;
        EXPECT_EQ(lines(read.out).size(), 20u);
        EXPECT_NE(read.err.find(std::string("on the ") + pace + " pace"), std::string::npos) << read.err;
        if (std::string(pace) == "fixed") {
            EXPECT_GE(took, std::chrono::milliseconds(20 * 30)) << "each record waited its 30 ms";
        }
    }
    ::unsetenv("KESTLINK_TRACE");
}

// --first 11 with no --last reads to the end (11 to 12), and --last 2 alone starts at 1. Each
// refusal exits 2, prints no rows and names COM3, so the range is checked after the reader is
// reached; 13 is refused against the count of 12.
TEST_F(ReadTest, RangesAndTheirRefusals)
{
    addReader(12);
    const struct {
        std::vector<std::string> args;
        int status;
        std::vector<std::string> firstAndLast; // sequence numbers printed
        const char *said;
    } cases[] = {
        {{"--first", "3", "--last", "5"}, 0, {"00003", "00005"}, ""},
        {{"--first", "11"}, 0, {"00011", "00012"}, ""},
        {{"--last", "2"}, 0, {"00001", "00002"}, ""},
        {{"--first", "5", "--last", "3"}, 2, {}, "结束条数不能小于起始条数 !"},
        {{"--first", "3", "--last", "13"}, 2, {}, "结束条数不能超过总条数 !"},
        {{"--first", "0", "--last", "3"}, 2, {}, "起始条数或结束条数不能为0 !"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args{"read"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ToolResult run = runTool(args);
        // c.args[1] is the first option's value; every case has at least two arguments.
        EXPECT_EQ(run.status, c.status) << c.args[1] << run.err;
        const auto got = lines(run.out);
        if (c.firstAndLast.empty()) {
            EXPECT_TRUE(got.empty());
            EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("COM3"), std::string::npos) << run.err;
        } else {
            ASSERT_FALSE(got.empty());
            EXPECT_EQ(got.front().substr(0, 5), c.firstAndLast[0]);
            EXPECT_EQ(got.back().substr(0, 5), c.firstAndLast[1]);
        }
    }
}

// An empty reader is not an error: the exit status is 0, standard output is empty, and a note goes
// to standard error.
TEST_F(ReadTest, AnEmptyReaderSaysSoAndSucceeds)
{
    addReader(0);
    const ToolResult count = runTool({"count"});
    EXPECT_EQ(count.out, "0\n");
    const ToolResult read = runTool({"read"});
    EXPECT_EQ(read.status, 0);
    EXPECT_EQ(read.out, "");
    EXPECT_NE(read.err.find("查询数目为 0 !"), std::string::npos) << read.err;
}

// The expected bytes come from the same appendRowsToCsv the library uses, so the CLI's file must
// match it byte for byte, header included.
TEST_F(ReadTest, CsvAppendsTheBytesOfTheDialogsSave)
{
    const auto records = kestsim::sampleRecords(7);
    addReader(records);
    const std::string csv = dir.file("records.csv");
    const std::string oracle = dir.file("oracle.csv");
    const auto rows = rowsOf(records, 1);

    // Into a new file: the header, then the rows; a second run appends them
    // again without a second header.
    ASSERT_EQ(runTool({"read", "--csv", csv, "--quiet"}).status, 0);
    const std::string once = savedBytes("", rows, oracle);
    EXPECT_EQ(readFile(csv), once);
    const ToolResult again = runTool({"read", "--csv", csv});
    EXPECT_EQ(again.status, 0) << again.err;
    // Without --quiet the run names the CSV file on standard error.
    EXPECT_NE(again.err.find(csv), std::string::npos);
    EXPECT_EQ(readFile(csv), savedBytes(once, rows, oracle));
    EXPECT_EQ(lines(again.out).size(), 7u); // the rows still go to standard output
}

// For cards A, B, A, C, B only the last of each is kept: A from minute 3, C from minute 4 and B
// from minute 5. They stay in that order and are renumbered 1 to 3.
TEST_F(ReadTest, DedupKeepsTheLastOfEachCardRenumbered)
{
    const auto record = [](const char *card, int minute) {
        return kestsim::makeRecord(card, {2024, 1, 1, 8, minute, 0}, 0);
    };
    // Cards A, B, A, C, B.
    addReader({record("999 000000000001", 1), record("999 000000000002", 2), record("999 000000000001", 3),
               record("999 000000000003", 4), record("999 000000000002", 5)});
    const std::string csv = dir.file("dedup.csv");
    const ToolResult run = runTool({"read", "--dedup", "--csv", csv, "-q"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(lines(run.out), (std::vector<std::string>{
                                  "00001\t999 000000000001\t2024/01/01 08:03:00\t ",
                                  "00002\t999 000000000003\t2024/01/01 08:04:00\t ",
                                  "00003\t999 000000000002\t2024/01/01 08:05:00\t ",
                              }));
    const std::string text = readFile(csv);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4); // the header and the three rows
    EXPECT_NE(text.find("00003,999 000000000002,2024/01/01 08:05:00, \n"), std::string::npos);
}

TEST_F(ReadTest, JsonKeepsTheCardsBytes)
{
    auto odd = kestsim::makeRecord("999 012345678901", {2024, 5, 6, 7, 8, 9}, 2);
    odd[0] = 0xBF; // 卡 in GBK
    odd[1] = 0xA8;
    odd[2] = 0x01; // not printable
    addReader({kestsim::makeRecord("999 012345678901", {2024, 1, 1, 8, 0, 0}, 0), odd});
    const ToolResult run = runTool({"read", "--json"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(
        lines(run.out),
        (std::vector<std::string>{
            R"({"sequence":"00001","card":"999 012345678901","time":"2024/01/01 08:00:00","flag":" "})",
            R"({"sequence":"00002","card":"卡\u0001 012345678901","card_hex":"bfa80120303132333435363738393031","time":"2024/05/06 07:08:09","flag":"2"})",
        }));
}

// The progress bar appears only when standard error counts as a terminal: 30 of 30 fills all 20
// cells. With --quiet standard error stays empty while all 30 rows still print.
TEST_F(ReadTest, ProgressOnATerminalOnlyAndNotWhenQuiet)
{
    addReader(30);
    ToolSetup terminal;
    terminal.onTerminal = true;
    const ToolResult shown = runTool({"read"}, terminal);
    EXPECT_EQ(shown.status, 0);
    EXPECT_NE(shown.err.find("30/30 [####################]"), std::string::npos) << shown.err;
    EXPECT_NE(shown.err.find("/s "), std::string::npos);
    const ToolResult quiet = runTool({"read", "--quiet"}, terminal);
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(lines(quiet.out).size(), 30u);
}

} // namespace
} // namespace kestrix::testing
