// SPDX-License-Identifier: MIT
// The file the end of a desktop session keeps unsaved rows in, and the note
// that the next start tells of it.
#include "rescue_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "csv_export.h"
#include "kestrix_testing/test_files.h"

namespace kestrix {
namespace {

using kestrix::testing::readFile;
using kestrix::testing::TempDir;

// Two rows whose last fields differ (" " and "3"). A rescue is expected to write the CSV header
// and then csvLine of each row, in order.
const std::vector<RowTexts> kRows = {{"00001", "999 000000000001", "2024/05/06 07:08:01", " "},
                                     {"00002", "999 000000000002", "2024/05/06 07:08:02", "3"}};
// A fixed clock. The rescue name is built from it, as the expected file
// unsaved-20260102-030405.csv shows.
const LocalTime kNow{2026, 1, 2, 3, 4, 5};

// Sets or clears an environment variable for one test, as it was after.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value) : name_(name)
    {
        // Copied into a string because the pointer getenv returns may no longer be valid once
        // setenv or unsetenv has run.
        if (const char *old = std::getenv(name))
            old_ = old;
        // A null value unsets the variable rather than setting it to empty, so the unset cases
        // really are unset.
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // An empty old_ means the variable was unset before the test, so it is removed again.
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char *name_;
    std::optional<std::string> old_;
};

// An absolute XDG_STATE_HOME gets "kestrix" appended. When it is unset, empty or relative, HOME is
// used with .local/state/kestrix. With neither set, the result is an empty folder.
TEST(RescueFile, FolderFollowsTheBaseDirectoryRules)
{
    const struct {
        const char *state, *home, *expected;
    } cases[] = {
        {"/var/state", "/home/op", "/var/state/kestrix"},
        {nullptr, "/home/op", "/home/op/.local/state/kestrix"},
        {"", "/home/op", "/home/op/.local/state/kestrix"},
        {"relative/state", "/home/op", "/home/op/.local/state/kestrix"}, // a relative one is ignored
        {nullptr, nullptr, ""},
    };
    for (const auto &c : cases) {
        // Both guards end with each loop pass, so every case starts from the environment as the
        // test found it.
        ScopedEnv state("XDG_STATE_HOME", c.state);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(rescueFolder(), c.expected) << (c.state ? c.state : "(unset)");
    }
}

TEST(RescueFile, WritesTheExportsLayoutAndIsToldOnce)
{
    TempDir dir;
    const std::string folder = dir.file("state/kestrix"); // made when missing
    const auto file = rescueRows(folder, kRows, kNow);
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, folder + "/unsaved-20260102-030405.csv");
    EXPECT_EQ(readFile(*file), std::string(kCsvHeader) + csvLine(kRows[0]) + csvLine(kRows[1]));

    // Taking the notes uses them up: a second call finds nothing, yet the CSV file itself stays.
    const auto told = takeRescueNotes(folder);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rows, 2u);
    EXPECT_EQ(told[0].file, *file);
    EXPECT_TRUE(takeRescueNotes(folder).empty()) << "told once";
    EXPECT_TRUE(kestrix::testing::exists(*file)) << "the rows stay";
}

TEST(RescueFile, TheNoteNamesOnlyFilesStillThereAndInTheFolder)
{
    TempDir dir;
    const std::string folder = dir.path();
    const auto gone = rescueRows(folder, kRows, kNow);
    // Written with the same clock as the one before, so only the rescue's own naming keeps the two
    // apart.
    const auto kept = rescueRows(folder, kRows, kNow);
    ASSERT_TRUE(gone && kept);
    EXPECT_NE(*gone, *kept) << "never over an earlier file";
    // The note still names this file, but it no longer exists, so it must not be told.
    std::filesystem::remove(*gone);
    // What no rescue writes: names that lead out of the folder, lines
    // without a count.
    kestrix::testing::writeFile(dir.file("outside.csv"), "x");
    std::string note = readFile(dir.file("unsaved-files-to-tell.txt"));
    // Appended note lines have the form count, tab, name. These cover a name leading out of the
    // folder, an absolute path, a line with no tab, and an empty count. All are dropped, leaving
    // only the kept file.
    note += "1\t../outside.csv\n1\t/etc/passwd\nno tab here\n\tunsaved-20260102-030405-2.csv\n";
    kestrix::testing::writeFile(dir.file("unsaved-files-to-tell.txt"), note);
    const auto told = takeRescueNotes(folder);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].file, *kept);
}

TEST(RescueFile, AFolderThatCannotBeMadeGivesNoFile)
{
    TempDir dir;
    // A plain file stands where the parent folder would be made, so the folder cannot be created.
    kestrix::testing::writeFile(dir.file("plain"), "a file where the folder would be");
    EXPECT_FALSE(rescueRows(dir.file("plain/kestrix"), kRows, kNow));
    EXPECT_FALSE(rescueRows("", kRows, kNow));
    EXPECT_TRUE(takeRescueNotes("").empty());
}

} // namespace
} // namespace kestrix
