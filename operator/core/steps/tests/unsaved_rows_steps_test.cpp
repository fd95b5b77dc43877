// SPDX-License-Identifier: MIT
// Rows that are in no file: the erase warns before the reader's copy goes,
// every way out asks before the list's copy goes, and the end of the desktop
// session keeps them in a file that the next start names.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "rescue_file.h"
#include "steps_fixture.h"

namespace kestrix::testing {

namespace {

using S = KestrixController;
namespace fs = std::filesystem;

// Command codes compared with the request codes the virtual reader records.
constexpr std::uint8_t kQueryCount = 0x04;
constexpr std::uint8_t kDeleteAll = 0x02;

// The event text when no warning applies to the erase.
const std::string kPlainErase = "question: Delete all data ?";

// The error_code overload does not throw: a missing folder sets the error and yields no entries,
// so the result is empty. Names are sorted so comparisons do not depend on the order of the
// directory.
std::vector<std::string> filesIn(const std::string &folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

class UnsavedRowsTest : public StepsTest {
protected:
    // The first `count` of the reader's records read into the list by range.
    void readFirst(int count)
    {
        // Reads records 1 to count by range, which leaves the list holding exactly count rows.
        type(Field::RangeStart, "1");
        type(Field::RangeEnd, std::to_string(count));
        press(&S::readRange);
        ASSERT_EQ(rows().size(), static_cast<std::size_t>(count));
    }
    void save()
    {
        // Every save goes to the same shift.csv, so a later save appends to it. The messages are
        // cleared after the success is checked.
        toolkit.fileChoices = {files.file("shift.csv")};
        press(&S::saveFile);
        ASSERT_EQ(said().back(), "文件保存成功 !");
        toolkit.forget();
    }
    // 删除数据 answered with `answer`; the events it gave.
    std::vector<std::string> erase(bool answer)
    {
        toolkit.forget();
        // Queues one answer for the erase question, after the events from earlier steps have been
        // dropped.
        toolkit.answers = {answer};
        press(&S::deleteAll);
        return toolkit.events;
    }

    // The program started again: new steps in a new window.
    void startAgain()
    {
        // The old steps are destroyed before the view is replaced. The new steps then get the
        // fresh view, whose list pointer is set again just as SetUp does.
        steps.reset();
        view = ScriptedView{};
        steps = std::make_unique<KestrixController>(view, toolkit, table);
        view.list = &steps->records();
    }

    TempDir files;
};

// The cases share one reader of 300 records and run in order, each building on the state the one
// before left behind. Rows that are unsaved, or a reader holding more records than the list, each
// add a warning line, and both add both lines. The default answer is No under a warning and Yes
// for the plain question.
TEST_F(UnsavedRowsTest, EraseWarnsWhileTheReaderHoldsTheLastCopy)
{
    auto &reader = connectedReader(300);
    const struct {
        const char *what;
        std::function<void()> before;
        std::string question;
    } cases[] = {
        {"read, not saved", [&] { press(&S::readAll); },
         "warning question: Delete all data ?\n列表中有 300 条记录尚未保存。"},
        {"read and saved", [&] { save(); }, kPlainErase},
        {"part read and saved",
         [&] {
             // The list is emptied first, so after reading 120 it holds fewer rows than the
             // reader.
             press(&S::clearList);
             readFirst(120);
             save();
         },
         "warning question: Delete all data ?\n读卡器上有 300 条记录，列表中只有 120 条。"},
        {"part read, not saved",
         [&] {
             press(&S::clearList);
             readFirst(120);
         },
         "warning question: Delete all data ?\n列表中有 120 条记录尚未保存。\n读卡器上有 300 条记录，列表中只有 120 "
         "条。"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        // Drops the reads of the case's setup, so the check sees only this erase's requests: a
        // single count query.
        reader.clearRequests();
        // Enter on a warning answers No: what the scripted box answers unasked.
        toolkit.forget();
        press(&S::deleteAll);
        EXPECT_EQ(toolkit.events, std::vector<std::string>{c.question});
        EXPECT_EQ(reader.requestCodes(), std::vector<std::uint8_t>{kQueryCount}) << "counted, nothing erased";
        EXPECT_EQ(reader.records().size(), 300u);
        const bool warns = c.question != kPlainErase;
        EXPECT_EQ(toolkit.questionDefaults, std::vector<Answer>{warns ? Answer::No : Answer::Yes});
    }
}

// Yes erases the reader even over the warning. The list still holds its 5 rows, unsaved.
TEST_F(UnsavedRowsTest, EraseAnsweredYesOverTheWarningStillErases)
{
    auto &reader = connectedReader(5);
    press(&S::readAll);
    EXPECT_EQ(erase(true), (std::vector<std::string>{"warning question: Delete all data ?\n列表中有 5 条记录尚未保存。",
                                                     "message: 删除所有数据成功 !", "beep"}));
    EXPECT_TRUE(reader.records().empty());
    EXPECT_EQ(rows().size(), 5u) << "the list keeps them";
}

// All 5 rows are read and saved, so the plain question is shown. The request codes are only the
// count and the delete.
TEST_F(UnsavedRowsTest, SavedAndCompleteTheEraseIsTodays)
{
    auto &reader = connectedReader(5);
    press(&S::readAll);
    save();
    reader.clearRequests();
    EXPECT_EQ(erase(true), (std::vector<std::string>{kPlainErase, "message: 删除所有数据成功 !", "beep"}));
    EXPECT_EQ(reader.requestCodes(), (std::vector<std::uint8_t>{kQueryCount, kDeleteAll}));

    // An empty reader and an empty list: nothing to lose either.
    press(&S::clearList);
    // Answering No sends nothing more: there is no message and no beep.
    EXPECT_EQ(erase(false), std::vector<std::string>{kPlainErase});
}

TEST_F(UnsavedRowsTest, AReaderThatDoesNotAnswerTheCountGetsTodaysQuestion)
{
    auto &reader = connectedReader(5);
    press(&S::readAll);
    // The count query gets no reply on either attempt, so the counts cannot be compared. The erase
    // falls back to the plain question and still deletes.
    reader.addFault({kestsim::FaultKind::NoReply, kQueryCount, 1, 2u}); // the count and its second attempt
    EXPECT_EQ(erase(true), (std::vector<std::string>{kPlainErase, "message: 删除所有数据成功 !", "beep"}));
    EXPECT_TRUE(reader.records().empty());

    // Nobody connected: today's question, and the failure after it.
    press(&S::disconnect);
    // This read fails at its count, so the list keeps its earlier 5 rows. The erase then shows the
    // plain question, because no reader count is available.
    press(&S::readAll);
    EXPECT_EQ(erase(true), (std::vector<std::string>{kPlainErase, "message: 删除所有数据失败 !", "beep"}));
}

// Each way out is tried with every answer. Before each one the list is cleared and read again, so
// 4 rows are unsaved. A way closes only on No or on a save that succeeds; a cancel, a cancelled
// dialog or a failed write keeps the window open.
TEST_F(UnsavedRowsTest, EveryWayOutAsksAboutUnsavedRows)
{
    connectedReader(4);
    const std::string question = "question with cancel: 列表中有 4 条记录尚未保存，是否保存？";
    const struct {
        const char *way;
        Step step;
    } ways[] = {{"关闭软件 or Enter", &S::closeChecked}, {"Esc or the close box", &S::escape}};
    const struct {
        const char *what;
        kestrix::testing::ScriptedToolkit::Reply answer;
        std::string fileChosen; // "" cancels the file dialog
        bool closes;
        std::vector<std::string> events;
    } answers[] = {
        {"cancel stays", Answer::Cancel, "", false, {question}},
        {"no closes unsaved", Answer::No, "", true, {question}},
        {"yes, then the file dialog cancelled, stays", Answer::Yes, "", false, {question, "file dialog"}},
        {"yes, and a file that cannot be written, stays",
         Answer::Yes,
         "/",
         false,
         {question, "file dialog", "message: "}},
        {"yes, saved, closes", Answer::Yes, "saved.csv", true, {question, "file dialog"}},
    };
    for (const auto &way : ways)
        for (const auto &a : answers) {
            SCOPED_TRACE(std::string(way.way) + ": " + a.what);
            press(&S::clearList);
            press(&S::readAll);
            view.closed = false;
            toolkit.forget();
            toolkit.answers = {a.answer};
            // An empty choice cancels the dialog and "/" is passed as it is, as a path that cannot
            // be written. Only a real name is placed in the temporary folder.
            const std::string chosen =
                a.fileChosen.empty() || a.fileChosen == "/" ? a.fileChosen : files.file(a.fileChosen);
            toolkit.fileChoices = {chosen};
            press(way.step);
            EXPECT_EQ(view.closed, a.closes);
            ASSERT_EQ(toolkit.events.size(), a.events.size());
            for (std::size_t i = 0; i < a.events.size(); ++i)
                EXPECT_EQ(toolkit.events[i].rfind(a.events[i], 0), 0u) << toolkit.events[i];
            if (a.fileChosen == "saved.csv") {
                EXPECT_EQ(rows().unsavedCount(), 0u);
                // Removes the file, so the next way's save writes a fresh file and does not append
                // to this one.
                std::remove(chosen.c_str());
            } else {
                EXPECT_EQ(rows().unsavedCount(), 4u);
            }
        }
}

// An empty list and a fully saved list both close without asking. Rows read after the save count
// as unsaved again, but once they are cleared, escape closes with no question.
TEST_F(UnsavedRowsTest, WithNothingUnsavedEveryWayOutIsTodays)
{
    connectedReader(4);
    for (Step way : {&S::closeChecked, &S::escape}) {
        view.closed = false;
        press(way);
        EXPECT_TRUE(view.closed) << "an empty list";
    }
    press(&S::readAll);
    save();
    for (Step way : {&S::closeChecked, &S::escape}) {
        view.closed = false;
        press(way);
        EXPECT_TRUE(view.closed) << "every row saved";
    }
    EXPECT_TRUE(toolkit.events.empty());

    // Rows read after the save are not in it; cleared rows are gone on purpose.
    press(&S::readAll);
    EXPECT_EQ(rows().unsavedCount(), 4u);
    press(&S::clearList);
    view.closed = false;
    press(&S::escape);
    EXPECT_TRUE(view.closed);
    EXPECT_TRUE(toolkit.events.empty());
}

// Trace: cards 1 and 2 are saved, then card 1 (second 3) and card 3 are added unsaved, giving 4
// rows with 2 unsaved. Removal keeps card 2 (row 2), card 1 (row 3) and card 3 (row 4). The saved
// mark follows card 2 to its new place, and the unsaved count stays 2.
TEST_F(UnsavedRowsTest, DuplicateRemovalKeepsTheCountRight)
{
    auto &reader = connectedReader(0);
    const auto record = [](const char *card, int second) {
        return kestsim::makeRecord(card, {2024, 5, 6, 7, 8, second}, 0);
    };
    reader.setRecords({record("999 000000000001", 1), record("999 000000000002", 2)});
    press(&S::readAll);
    save();
    // Read again: card 1 twice more and a new card 3, none of them saved.
    reader.setRecords({record("999 000000000001", 1), record("999 000000000002", 2), record("999 000000000001", 3),
                       record("999 000000000003", 4)});
    type(Field::RangeStart, "3");
    type(Field::RangeEnd, "4");
    press(&S::readRange);
    ASSERT_EQ(rows().size(), 4u);
    EXPECT_EQ(rows().unsavedCount(), 2u);

    // Left: card 2 (saved, renumbered 00001), card 1 (the unsaved read), card 3.
    press(&S::removeDuplicates);
    ASSERT_EQ(rows().size(), 3u);
    EXPECT_EQ(rows()[0].sequence, "00001");
    EXPECT_EQ(rows()[0].cardNumber, "999 000000000002");
    EXPECT_TRUE(rows().saved(0)) << "a saved row stays saved, renumbered";
    EXPECT_FALSE(rows().saved(1));
    EXPECT_FALSE(rows().saved(2));
    EXPECT_EQ(rows().unsavedCount(), 2u);
    toolkit.forget();
    press(&S::escape);
    EXPECT_EQ(toolkit.questions, std::vector<std::string>{"列表中有 2 条记录尚未保存，是否保存？"});
}

// The session's end writes the 3 unsaved rows without asking, into a file named after toolkit.now.
// The header plus 3 rows gives 4 newlines. The next start posts a single warning naming the file,
// and runPending runs it. The start after that says nothing, and the file is kept.
TEST_F(UnsavedRowsTest, TheSessionsEndKeepsUnsavedRowsAndTheNextStartNamesTheFile)
{
    connectedReader(3);
    press(&S::readAll);
    toolkit.now = LocalTime{2026, 12, 13, 7, 5, 9};
    steps->endSession();
    EXPECT_TRUE(toolkit.events.empty()) << "nobody is asked";
    const std::string folder = stateHome.file("kestrix");
    const std::string file = folder + "/unsaved-20261213-070509.csv";
    const std::string csv = readFile(file);
    // The export's own layout: the GBK header, one line a row.
    EXPECT_EQ(csv.substr(0, 10), "\xd0\xf2\xba\xc5,\xbf\xa8\xba\xc5,");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4);
    EXPECT_NE(csv.find("\n00003,"), std::string::npos);

    // The next start says where they are, once.
    toolkit.forget();
    startAgain();
    toolkit.runPending();
    ASSERT_EQ(toolkit.messages.size(), 1u);
    EXPECT_EQ(toolkit.messages[0].text, "上次退出时（桌面会话结束），列表中有 3 条记录尚未保存，已写入文件：\n" + file +
                                            "\n请打开该文件，或将其另存到别处。");
    EXPECT_EQ(toolkit.messages[0].icon, MessageIcon::Warning);
    toolkit.forget();
    startAgain();
    toolkit.runPending();
    EXPECT_TRUE(toolkit.messages.empty()) << "told once";
    EXPECT_TRUE(exists(file)) << "the file stays";
}

// A fully saved list writes nothing, so the state folder stays empty. Two ends in the same second
// write the second file with a "-2" suffix, alongside a list of files still to tell. The next
// start shows one message for each file, in the order they were written.
TEST_F(UnsavedRowsTest, TheSessionsEndWritesOnlyWhatIsUnsavedAndNeverOverAnEarlierFile)
{
    connectedReader(3);
    press(&S::readAll);
    save();
    steps->endSession();
    EXPECT_TRUE(filesIn(stateHome.path()).empty()) << "nothing unsaved, nothing written";

    // Two ends in the same second: two files, each named at the start after.
    toolkit.forget();
    for (int run = 0; run < 2; ++run) {
        startAgain();
        press(&S::readAll);
        steps->endSession();
    }
    EXPECT_EQ(filesIn(stateHome.file("kestrix")),
              (std::vector<std::string>{"unsaved-20241231-235958-2.csv", "unsaved-20241231-235958.csv",
                                        "unsaved-files-to-tell.txt"}));
    startAgain();
    toolkit.runPending();
    ASSERT_EQ(toolkit.messages.size(), 2u);
    EXPECT_NE(toolkit.messages[0].text.find("/unsaved-20241231-235958.csv\n"), std::string::npos);
    EXPECT_NE(toolkit.messages[1].text.find("/unsaved-20241231-235958-2.csv\n"), std::string::npos);
}

TEST_F(UnsavedRowsTest, TheSessionsEndDuringADownloadKeepsTheRowsListed)
{
    connectedReader(300);
    // Called directly rather than through press, so the download is still running when the session
    // ends.
    steps->readAll();
    ASSERT_TRUE(toolkit.runUntil([this] { return rows().size() >= 3; }));
    // The session ends after at least 3 rows are listed. The rescue note must record exactly the
    // rows listed at that moment, and no message may be shown afterwards.
    steps->endSession();
    const std::size_t listed = rows().size();
    toolkit.runPending();
    EXPECT_TRUE(toolkit.events.empty()) << "nothing is shown after the session ended";
    const auto rescued = takeRescueNotes(stateHome.file("kestrix"));
    ASSERT_EQ(rescued.size(), 1u);
    EXPECT_EQ(rescued[0].rows, listed);
}

} // namespace kestrix::testing
