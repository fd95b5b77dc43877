// SPDX-License-Identifier: MIT
// Wine for the tests: one prefix in the build folder, made on first use, and
// one wineserver in the foreground that is listening before any Wine
// program starts. The steps are those of scripts/wine-session.sh (start the
// server, make the prefix, link the ports, stop, reap), run as its
// commands; the loaders are those scripts/wine-loaders.sh finds.
//
// Nothing of the session outlives this process, however it ends: every
// process of it carries KESTRIX_WINE_SESSION=kestrix-wine-<this pid> in its
// environment, and the session's reaper, started first and detached, ends
// them all once this process is gone (an abort, kill -9, a runner's
// time-out). Their output goes to log files in <prefix>-logs/, never to this
// process's own standard output or error, which a test runner waits on.
//
// Set by the build for the tests that use it: KESTLINK_WINE_PREFIX, the prefix
// folder.
#pragma once

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace kestrix::testing {

class WineSession {
public:
    // The session of this process, started on first use. Throws
    // std::runtime_error saying what failed, with what Wine wrote; once
    // that has happened, every later call throws a short reminder of it.
    static WineSession &instance();

    // Why the program cannot be run under Wine here, or "" when it can: a
    // 32-bit program where 32-bit programs are not run, a session that failed
    // to start earlier in this process. Starts nothing; a test that gets a
    // reason skips with it.
    static std::string whyNotRunnable(const std::string &executable);

    // Makes COM1 to COM12 of the prefix the COMn links in the directory
    // (links to links, so that a reader that hangs up and comes back on a
    // new terminal is found again); a name with no reader behind it dangles
    // and fails to open, as an absent port does.
    void linkPorts(const std::string &portDirectory) const;

    // Starts a Windows program under Wine in the folder it lies in (beside
    // its DLLs), its standard input and output on the given descriptors (-1:
    // /dev/null and the log), its standard error on the log. Returns its
    // process id. Throws when it cannot.
    pid_t start(const std::string &executable, const std::vector<std::string> &args, int input, int output) const;

    // Runs a Windows program to its end; returns its exit status and what it
    // wrote to standard output.
    std::pair<int, std::string> runProgram(const std::string &executable, const std::vector<std::string> &args) const;

    // The last lines the session's programs wrote to standard error.
    std::string programErrors() const;

    WineSession(const WineSession &) = delete;
    WineSession &operator=(const WineSession &) = delete;
    ~WineSession();

private:
    WineSession();
    // Runs a step of scripts/wine-session.sh to its end, its standard error
    // in the log file; returns what it printed, and throws when it fails.
    std::string step(const std::vector<std::string> &args, const std::string &log) const;
    std::vector<std::string> environment(int width) const;

    std::string wine64_, wine32_;
    std::string prefix_;
    std::string logs_;
    std::vector<std::string> settings_; // NAME=VALUE
    pid_t server_ = -1;
    int programLog_ = -1;
};

} // namespace kestrix::testing
