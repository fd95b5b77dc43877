// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "kestrix_testing/child_process.h"
#include "host_terminal.h"
#include "wire_bytes.h"

namespace kestsim {
namespace {

using namespace std::chrono_literals;
using kestrix::testing::Bytes;
using kestrix::testing::ChildProcess;
using kestrix::testing::HostTerminal;
using kestrix::testing::request;

namespace fs = std::filesystem;

// Puts the simulator binary path, fixed at build time by KESTSIM_CLI_PATH, in front of the
// arguments to form the argv for ChildProcess. The arguments are moved out because the vector is
// taken by value.
std::vector<std::string> cli(std::vector<std::string> args)
{
    std::vector<std::string> argv;
    argv.reserve(args.size() + 1);
    argv.emplace_back(KESTSIM_CLI_PATH);
    for (auto &arg : args)
        argv.push_back(std::move(arg));
    return argv;
}

// Reads the port directory the program announces first.
std::optional<fs::path> announcedDirectory(ChildProcess &child)
{
    // The port directory is expected as the first output line. Waiting up to 10 s allows for a
    // slow start. Any other first line counts as a failed start.
    const auto line = child.readLine(10s);
    const std::string prefix = "KESTLINK_PORT_DIR=";
    if (!line || !line->starts_with(prefix))
        return std::nullopt;
    return fs::path(line->substr(prefix.size()));
}

TEST(Cli, HelpExplainsEveryOptionAndFault)
{
    ChildProcess child(cli({"--help"}));
    EXPECT_EQ(child.wait(), 0);
    // Each word must appear in the help text, so an option or fault kind added without help text
    // fails this test.
    for (const char *word :
         {"--port",       "--records",  "--csv",         "--dir",  "--baud",
          "--fault",      "--log",      "no-reply",      "short",  "wrong-length",
          "bad-checksum", "bad-status", "trailing-byte", "late",   "split",
          "hang-up",      "delay",      "stray",         "noise",  "KIND[=MS][/HEX][:CMD][@N][xTIMES]",
          "rest[=MS]",    "busy[=MS]",  "read-record",   "Example"}) {
        EXPECT_NE(child.output().find(word), std::string::npos) << word;
    }
}

TEST(Cli, InvalidArgumentsExitWith2)
{
    // Unknown flags, missing or zero values, a repeated port, a record count above 65535 or below
    // zero, --records together with --csv, fault rules the parser refuses, and a value on --log.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--port"},
        {"--port", "0"},
        {"--port", "3", "--port", "3"},
        {"--records", "65536"},
        {"--records", "-1"},
        {"--records", "5", "--csv", "file.csv"},
        {"--baud", "fast"},
        {"--fault", "boom"},
        {"--fault", "late:0x100"},
        {"--fault", "delay"},
        {"--fault", "short=5"},
        {"--fault", "stray/0"},
        {"--log=yes"},
    };
    for (const auto &args : cases) {
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        ChildProcess child(cli(args));
        // Exit code 2, an empty standard output and a message on standard error together mark a
        // usage error. A port announcement on standard output would mean a bad argument had been
        // accepted.
        EXPECT_EQ(child.wait(), 2);
        EXPECT_TRUE(child.output().empty());
        EXPECT_FALSE(child.errors().empty());
    }
}

TEST(Cli, ServesOnTheAnnouncedDirectoryUntilSigterm)
{
    ChildProcess child(cli({"--port", "5", "--records", "1000", "--log"}));
    const auto directory = announcedDirectory(child);
    ASSERT_TRUE(directory) << child.errors();
    {
        // --port 5 serves a device named COM5 inside the announced directory. The inner block
        // closes the terminal before the signal is sent.
        HostTerminal host((*directory / "COM5").string());
        EXPECT_EQ(kestrix::testing::exchange(host, request(0x00), 5), (Bytes{0xA5, 0x00, 0x00, 0x00, 0x5A}));
        EXPECT_EQ(kestrix::testing::exchange(host, request(0x04), 7),
                  (Bytes{0xA5, 0x04, 0x02, 0xE8, 0x03, 0xF1, 0x5A}));
    }
    child.signal(SIGTERM);
    EXPECT_EQ(child.wait(), 0);
    // On SIGTERM the announced directory must be removed. --log writes each received frame to
    // standard error as the port name, "<-" and the bytes in hex.
    EXPECT_FALSE(fs::exists(*directory));
    EXPECT_NE(child.errors().find("COM5 <- AA 00 00 00 55"), std::string::npos) << child.errors();
}

TEST(Cli, ServesTheRecordsOfACsvFileWithFaults)
{
    // mkstemp replaces the X's with a unique name and creates the file. Its descriptor is closed
    // at once because the stream below reopens the path.
    char path[] = "/tmp/kestsim-cli-csv-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    std::ofstream(path) << "00001,999 012345678901,2024/05/06 07:08:09, \n"
                           "00002,999 012345678902,2024/05/06 07:08:10,1\n";
    // With @2 only the second query-count is hit. The first gets the count of the two CSV lines,
    // and the second gets the 6-byte reply with status 1. Without --port the device is COM3.
    ChildProcess child(cli({"--csv", path, "--baud", "0", "--fault", "bad-status:query-count@2"}));
    const auto directory = announcedDirectory(child);
    ASSERT_TRUE(directory) << child.errors();
    {
        HostTerminal host((*directory / "COM3").string());
        EXPECT_EQ(kestrix::testing::exchange(host, request(0x04), 7), kestrix::testing::reply(0x04, {2, 0}));
        EXPECT_EQ(kestrix::testing::exchange(host, request(0x04), 6), kestrix::testing::statusReply(0x04, 1));
    }
    child.signal(SIGINT);
    EXPECT_EQ(child.wait(), 0);
    ::unlink(path);
}

TEST(Cli, TakesTimedFaultsAndSaysThemBack)
{
    // With no records option the reader answers a count of 300, sent as 2C 01. The stray fault
    // sends 0D 0A after that 7-byte reply, which is why 9 bytes are awaited.
    ChildProcess child(cli({"--baud", "0", "--fault", "delay=24:query-count", "--fault", "stray=4/0d0a:query-count"}));
    const auto directory = announcedDirectory(child);
    ASSERT_TRUE(directory) << child.errors();
    {
        HostTerminal host((*directory / "COM3").string());
        const auto sent = kestrix::testing::TestClock::now();
        host.send(request(0x04));
        const auto arrivals = host.receive(9);
        EXPECT_EQ(HostTerminal::bytesOf(arrivals),
                  kestrix::testing::concat({kestrix::testing::reply(0x04, {0x2C, 0x01}), {0x0D, 0x0A}}));
        ASSERT_FALSE(arrivals.empty());
        // The delay is measured from the send to the arrival of the first reply byte.
        EXPECT_GE(arrivals.front().at - sent, 24ms);
    }
    child.signal(SIGTERM);
    EXPECT_EQ(child.wait(), 0);
    // Each accepted fault is written back on standard error in the notation it was given in.
    for (const char *line : {"fault delay=24:query-count\n", "fault stray=4/0d0a:query-count\n"}) {
        EXPECT_NE(child.errors().find(line), std::string::npos) << child.errors();
    }
}

TEST(Cli, UnreadableCsvExitsWith1)
{
    // A CSV path that cannot be opened is a runtime failure, exit code 1 rather than 2, and the
    // message names the file.
    ChildProcess child(cli({"--csv", "/nonexistent/records.csv"}));
    EXPECT_EQ(child.wait(), 1);
    EXPECT_NE(child.errors().find("/nonexistent/records.csv"), std::string::npos);
}

} // namespace
} // namespace kestsim
