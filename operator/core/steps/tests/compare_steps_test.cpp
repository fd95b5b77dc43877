// SPDX-License-Identifier: MIT
// Loading a comparison file, giving it to the reader, erasing the reader's.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "csv_export.h"
#include "row_texts.h"
#include "steps_fixture.h"
#include "kestrix_testing/test_files.h"

namespace kestrix::testing {

namespace {

// The request code that entriesSent picks out of the reader's frames; each such frame carries one
// comparison entry.
constexpr std::uint8_t kLoadCompare = 0x06;

using S = KestrixController;
namespace fs = std::filesystem;

// A file as the program exports it, with the card numbers given.
std::string exportFile(const std::vector<std::string> &cards, const char *lineEnd = "\n")
{
    // The header as the program writes it, then one row per card. Rows are numbered from 1 by
    // sequenceText, and lineEnd lets a case write CRLF rows instead.
    std::string bytes(kCsvHeader);
    int n = 1;
    for (const auto &card : cards)
        bytes += sequenceText(n++) + "," + card + ",2024/05/06 07:08:09, " + lineEnd;
    return bytes;
}

// Reads the whole 16-byte card field, trailing NUL padding included, so a short card must be
// compared with padded().
std::string cardOf(const CompareEntry &entry) { return std::string(entry.cardNumber, 16); }
// Pads a card of at most 16 characters with NULs to the 16 bytes an entry holds; for example,
// "12345" gets 11 NULs.
std::string padded(const std::string &card) { return card + std::string(16 - card.size(), '\0'); }

// The entries the reader was given, by entry number, in the order sent.
std::vector<std::pair<int, std::string>> entriesSent(const kestsim::VirtualReader &reader)
{
    // Bytes 3 and 4 hold the entry number, low byte first, and the 16 bytes from offset 5 hold the
    // card field. For example, bytes 3 and 4 of 0x02 and 0x01 give entry 258.
    std::vector<std::pair<int, std::string>> sent;
    for (const auto &frame : reader.requests())
        if (frame.code() == kLoadCompare)
            sent.emplace_back(frame.bytes[3] | frame.bytes[4] << 8,
                              std::string(frame.bytes.begin() + 5, frame.bytes.begin() + 21));
    return sent;
}

// The positions the bar moved through: a position set where the bar already
// stands is no move.
std::vector<int> barMoves(const std::vector<int> &positions, int from = 0)
{
    // from follows each new position, so a repeat counts once: positions {0, 25, 25, 50} from 0
    // give {25, 50}.
    std::vector<int> moves;
    for (int p : positions)
        if (p != from)
            moves.push_back(from = p);
    return moves;
}

// The current folder, for as long as it lives.
class InFolder {
public:
    // Keeps the folder that was current so the destructor can return to it, even when an ASSERT
    // leaves the test early.
    explicit InFolder(const std::string &folder) : previous_(fs::current_path()) { fs::current_path(folder); }
    ~InFolder() { fs::current_path(previous_); }
    InFolder(const InFolder &) = delete;
    InFolder &operator=(const InFolder &) = delete;

private:
    fs::path previous_;
};

} // namespace

// Each test gets its own temporary folder for the files it writes. load() answers the next file
// dialog with a path, then presses the open button.
class CompareFileTest : public StepsTest {
protected:
    std::string file(const char *name, const std::string &bytes)
    {
        const std::string path = dir.file(name);
        writeFile(path, bytes);
        return path;
    }
    void load(const std::string &path)
    {
        // The scripted toolkit gives this path as the file the operator chose.
        toolkit.fileChoices = {path};
        press(&S::openCompareFile);
    }
    TempDir dir;
};

TEST_F(CompareFileTest, ExportedFileLoadsItsCardsAndShowsThePath)
{
    // Three cards in export format. The table holds each of them, the only message is the
    // absolute, normalized path with the information icon, and the dialog offers the csv filter
    // before all files.
    const std::string path = file("cmp.csv", exportFile({"999 000000000001", "999 000000000002", "999 000000000003"}));
    load(path);
    ASSERT_EQ(toolkit.messages.size(), 1u);
    EXPECT_EQ(toolkit.messages[0].text, fs::absolute(path).lexically_normal().string());
    EXPECT_EQ(toolkit.messages[0].icon, MessageIcon::Information);
    ASSERT_EQ(table.count, 3);
    EXPECT_EQ(cardOf(table.entries[2]), "999 000000000003");
    ASSERT_EQ(toolkit.fileDialogs.size(), 1u);
    EXPECT_EQ(toolkit.fileDialogs[0].filters, (std::vector<std::string>{"Compare Files(*.csv)", "All Files(*.*)"}));
}

TEST_F(CompareFileTest, ARelativeNameIsShownAbsoluteAndClean)
{
    file("cmp.csv", exportFile({"999 000000000001"}));
    fs::create_directory(dir.file("sub"));
    // Relative names resolve against the current folder, so the test works inside dir until it
    // ends.
    InFolder here(dir.path());
    const std::string expected = (fs::current_path() / "cmp.csv").string();
    // Both names reach the same file; the second checks that "." and ".." are removed from the
    // path shown.
    for (const char *name : {"cmp.csv", "./sub/../cmp.csv"}) {
        // Each pass starts with no recorded messages, so it checks only its own.
        toolkit.forget();
        load(name);
        EXPECT_EQ(said(), std::vector<std::string>{expected}) << name;
        EXPECT_EQ(table.count, 1) << name;
    }
}

TEST_F(CompareFileTest, LineEndsLongAndEmptyFields)
{
    struct Case {
        const char *what;
        std::string bytes;
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {"CRLF lines",
         exportFile({"999 000000000001", "999 000000000002"}, "\r\n"),
         {"999 000000000001", "999 000000000002"}},
        // The scan resumes inside the rest of an over-long field, where no row starts.
        {"over-long card",
         exportFile({"999 0000000000012345", "999 000000000002"}),
         {"999 000000000001", "999 000000000002"}},
        {"empty card field", exportFile({"", "999 000000000002"}), {padded(""), "999 000000000002"}},
        {"short card", exportFile({"12345"}), {padded("12345")}},
    };
    // Each case writes case.csv afresh and loads it. The expected values are full 16-byte card
    // fields.
    for (const auto &c : cases) {
        toolkit.forget();
        load(file("case.csv", c.bytes));
        ASSERT_EQ(table.count, static_cast<int>(c.entries.size())) << c.what;
        for (std::size_t i = 0; i < c.entries.size(); ++i)
            EXPECT_EQ(cardOf(table.entries[i]), c.entries[i]) << c.what << " entry " << i;
        EXPECT_EQ(said().size(), 1u) << c.what << ": only the path is shown";
    }
}

TEST_F(CompareFileTest, TwelveHundredRowsKeepAThousand)
{
    // 1200 distinct cards. Loading warns once that there are more than 1000, keeps the first 1000
    // in file order (index 999 is the thousandth), then shows the path.
    std::vector<std::string> cards;
    for (int i = 0; i < 1200; ++i)
        cards.push_back("999 " + std::to_string(100000000000LL + i));
    load(file("big.csv", exportFile(cards)));
    ASSERT_EQ(said().size(), 2u);
    EXPECT_EQ(said()[0], "数据条数大于 1000!");
    EXPECT_EQ(table.count, 1000);
    EXPECT_EQ(cardOf(table.entries[999]), cards[999]);
    // Downloading them takes the reader's 200 ms each (over three minutes),
    // so the download itself is shown on a short list below.
}

TEST_F(CompareFileTest, DownloadSendsTheEntriesInOrder)
{
    // The short card and the empty card are sent padded with NULs to 16 bytes, like the table
    // entries.
    const std::vector<std::string> cards = {"999 000000000003", "999 000000000001", "12345", ""};
    auto &reader = connectedReader(0);
    load(file("cmp.csv", exportFile(cards)));
    toolkit.forget();
    press(&S::downloadCompareList);
    EXPECT_EQ(said(), std::vector<std::string>{"下载比数据成功!"});
    const auto sent = entriesSent(reader);
    // One load request for each card, numbered from 0 in file order.
    ASSERT_EQ(sent.size(), cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
        EXPECT_EQ(sent[i].first, static_cast<int>(i));
        EXPECT_EQ(sent[i].second, padded(cards[i]));
    }
    EXPECT_EQ(reader.compareList().size(), cards.size());
    // Four entries move the bar a quarter at a time.
    EXPECT_EQ(barMoves(view.progress), (std::vector<int>{25, 50, 75, 100})) << "0 is where the bar already stood";
}

TEST_F(CompareFileTest, LargerThan64KiBScansOnlyItsStart)
{
    std::vector<std::string> cards;
    for (int i = 0; i < 1000; ++i)
        cards.push_back("999 " + std::to_string(100000000000LL + i));
    // At 44 bytes a row, 1000 rows make about 44000 bytes. One more row at a time is appended
    // until the file passes 70000 bytes, beyond 64 KiB.
    std::string bytes = exportFile(cards); // 44 bytes a row
    ASSERT_GT(bytes.size(), 40000u);
    while (bytes.size() <= 70000)
        bytes += exportFile({"999 777777777777"}).substr(kCsvHeader.size());
    load(file("huge.csv", bytes));
    // The size warning, the count warning, then the path.
    ASSERT_EQ(said().size(), 3u);
    EXPECT_EQ(said()[0], "file > 64KB!");
    EXPECT_EQ(said()[1], "数据条数大于 1000!");
    EXPECT_EQ(table.count, 1000);
}

// A cancelled dialog empties a loaded table. Downloading an empty table then says nothing and
// sends no request.
TEST_F(CompareFileTest, CancelledOrMissingFileLeavesTheTableEmpty)
{
    load(file("cmp.csv", exportFile({"999 000000000001"})));
    ASSERT_EQ(table.count, 1);

    toolkit.forget();
    press(&S::openCompareFile); // cancelled
    EXPECT_EQ(table.count, 0);
    auto &reader = connectedReader(0);
    press(&S::downloadCompareList);
    EXPECT_TRUE(said().empty());
    EXPECT_EQ(reader.requestCount(), 0u);

    load(file("cmp.csv", exportFile({"999 000000000001"})));
    ASSERT_EQ(table.count, 1);
    toolkit.forget();
    // A missing file also empties the table. The check wants a warning that names the file and no
    // information message, since that icon marks the path of a loaded file.
    load(dir.file("no-such.csv"));
    ASSERT_FALSE(toolkit.messages.empty());
    bool named = false;
    for (const auto &m : toolkit.messages) {
        EXPECT_NE(m.icon, MessageIcon::Information) << "the path of a loaded file is shown: " << m.text;
        named = named || (m.icon == MessageIcon::Warning && m.text.find("no-such.csv") != std::string::npos);
    }
    EXPECT_TRUE(named) << "no warning names the file; said " << toolkit.messages[0].text;
    EXPECT_EQ(table.count, 0);
}

TEST_F(CompareFileTest, DownloadFailureStopsAndSays)
{
    auto &reader = connectedReader(0);
    load(file("cmp.csv", exportFile({"999 000000000001", "999 000000000002", "999 000000000003"})));
    toolkit.forget();
    // The fault hits the second entry on both of its attempts, so the download gives up before the
    // third.
    reader.addFault({kestsim::FaultKind::BadStatus, kLoadCompare, 2, 2u}); // asked twice
    press(&S::downloadCompareList);
    EXPECT_EQ(said(), std::vector<std::string>{"下载比数据失败!"});
    EXPECT_EQ(entriesSent(reader).size(), 3u) << "the first, and the second twice; the third never";
    // After the failure the bar is back at 0.
    EXPECT_EQ(view.bar, 0);
}

TEST_F(CompareFileTest, AReaderPulledMidDownloadSaysHowManyWent)
{
    auto &reader = connectedReader(0);
    load(file("cmp.csv", exportFile({"999 000000000001", "999 000000000002", "999 000000000003"})));
    toolkit.forget();
    // The reader hangs up at the third entry, so the message counts the two entries that went.
    reader.addFault({kestsim::FaultKind::HangUp, kLoadCompare, 3, 1u});
    press(&S::downloadCompareList);
    EXPECT_EQ(said(), std::vector<std::string>{"与读卡器的连接已断开，共下载 2 条对比数据 !\n"
                                               "请检查连线，然后按“连接设备”重新连接，再下载比对数据。"});
}

// Without a yes the question is asked but nothing reaches the reader. After a yes the list is
// erased. Once disconnected, the erase fails and says so.
TEST_F(CompareFileTest, EraseTheReadersComparisonList)
{
    auto &reader = connectedReader(0);
    reader.setCompareList({{0, {}}, {1, {}}});
    press(&S::deleteCompareList);
    EXPECT_EQ(toolkit.questions, std::vector<std::string>{"删除所有对比数据 ?"});
    EXPECT_EQ(reader.requestCount(), 0u);
    EXPECT_EQ(reader.compareList().size(), 2u);

    // One yes is queued for the next question.
    toolkit.answers = {true};
    press(&S::deleteCompareList);
    EXPECT_EQ(said(), std::vector<std::string>{"删除所有对比数据成功 !"});
    EXPECT_TRUE(reader.compareList().empty());

    press(&S::disconnect);
    toolkit.forget();
    toolkit.answers = {true};
    press(&S::deleteCompareList);
    EXPECT_EQ(said(), std::vector<std::string>{"删除所有对比数据失败 !"});
}

} // namespace kestrix::testing
