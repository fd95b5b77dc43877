// SPDX-License-Identifier: MIT
#include "kestrix_testing/wine/wine_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

// The process's environment, read directly so that variables can be copied or dropped by name.
extern char **environ;

namespace kestrix::testing {

namespace fs = std::filesystem;

namespace {

// Set, with a name unique to this process, in the programs the session starts; the reaper is
// started without it.
constexpr char kSessionVariable[] = "KESTRIX_WINE_SESSION";
// Folder of the session's shell scripts, given at build time.
constexpr char kScripts[] = KESTLINK_WINE_SCRIPTS;

// Pointers into the strings' own buffers, ended by a null pointer as exec wants; the strings must
// stay alive and unresized while the pointers are used.
std::vector<char *> pointersTo(std::vector<std::string> &strings)
{
    std::vector<char *> pointers;
    for (auto &s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The name with its '=' must open the entry, so "WINE" does not match "WINEPREFIX=...".
bool named(const std::string &entry, const std::string &name) { return entry.rfind(name + "=", 0) == 0; }

// This process's environment without the named variables.
std::vector<std::string> environmentWithout(const std::vector<std::string> &names)
{
    std::vector<std::string> all;
    for (char **e = environ; *e != nullptr; ++e) {
        bool dropped = false;
        for (const auto &name : names)
            dropped = dropped || named(*e, name);
        if (!dropped)
            all.emplace_back(*e);
    }
    return all;
}

int openLog(const std::string &path, int flags)
{
    // O_CLOEXEC: a log reaches a child only through spawn's dup2. The caller's flags choose
    // truncation and appending.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
    if (fd < 0)
        throw std::runtime_error(path + ": " + std::strerror(errno));
    return fd;
}

// Starts argv[0] (a path) with standard input from `input` (-1: /dev/null),
// output and error on the given descriptors (-1: /dev/null), in `folder`
// when one is given.
pid_t spawn(std::vector<std::string> argv, std::vector<std::string> env, int input, int output, int error,
            const std::string &folder = "")
{
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    // The file actions run in the child before exec: each stream is duplicated from the given
    // descriptor, which clears close-on-exec on the copy, or opened on /dev/null; addchdir_np is a
    // glibc extension.
    const std::pair<int, int> streams[] = {{input, STDIN_FILENO}, {output, STDOUT_FILENO}, {error, STDERR_FILENO}};
    for (const auto &[fd, target] : streams) {
        if (fd >= 0)
            ::posix_spawn_file_actions_adddup2(&actions, fd, target);
        else
            ::posix_spawn_file_actions_addopen(&actions, target, "/dev/null",
                                               target == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
    }
    if (!folder.empty())
        ::posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // argv and env are taken by value so these pointers can refer to their writable data until
    // posix_spawn has used them.
    auto args = pointersTo(argv);
    auto envp = pointersTo(env);
    pid_t pid = -1;
    // posix_spawn does no PATH search, so args[0] must be a path; it returns an error number
    // rather than setting errno.
    const int failure = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    if (failure != 0)
        throw std::runtime_error(argv[0] + ": " + std::strerror(failure));
    return pid;
}

int waitFor(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program ended by a signal reports 128 plus the signal's number, as a shell does: SIGKILL
    // gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs a program started by `launch` (given the write end of a pipe for its
// standard output) to its end: its exit status and what it wrote.
template <typename Launch> std::pair<int, std::string> outputOf(Launch launch)
{
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
    pid_t pid = -1;
    try {
        pid = launch(out[1]);
    } catch (...) {
        ::close(out[0]);
        ::close(out[1]);
        throw;
    }
    ::close(out[1]);
    // The parent's copy of the write end is already closed, so reading ends at end of file once
    // the program and anything that inherited its output have closed it; reading to the end before
    // waiting keeps a program that writes more than the pipe holds from blocking forever.
    std::string text;
    char buffer[4096];
    ssize_t n;
    // An interrupted read is retried; any other error ends the reading with what was read so far.
    while ((n = ::read(out[0], buffer, sizeof buffer)) != 0) {
        if (n > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR)
            break;
    }
    ::close(out[0]);
    return {waitFor(pid), text};
}

// The file's last lines, for a message that says what Wine wrote.
std::string lastLines(const std::string &path, std::size_t count = 15)
{
    // Keeps a window of the last count lines; a missing or unreadable file reads as empty.
    std::ifstream in(path);
    std::deque<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
        if (lines.size() > count)
            lines.pop_front();
    }
    std::string text;
    for (const auto &line : lines)
        text += "\n    " + line;
    // Each line goes on a new line indented by four spaces after " (path):"; with no lines the
    // text says the file is empty.
    return lines.empty() ? " (" + path + " is empty)" : " (" + path + "):" + text;
}

// Which Wine programs start a Windows build here, as scripts/wine-loaders.sh
// decides it, asked once per process.
struct Loaders {
    std::string wine64, wine32, skip32;
};

const Loaders &loaders()
{
    // Runs wine-loaders.sh once and parses its KEY=value lines; unknown keys are ignored and a
    // later repeat wins. A throw leaves the static uninitialised, so the next call runs the script
    // again.
    static const Loaders found = [] {
        const std::string script = std::string(kScripts) + "/wine-loaders.sh";
        std::istringstream lines(outputOf([&](int out) {
                                     return spawn({"/bin/sh", script}, environmentWithout({}), -1, out, -1);
                                 }).second);
        Loaders loaders;
        for (std::string line; std::getline(lines, line);) {
            // A line without '=' makes the whole line the key and the value empty.
            const auto equals = line.find('=');
            const std::string key = line.substr(0, equals),
                              value = equals == std::string::npos ? "" : line.substr(equals + 1);
            if (key == "KESTRIX_WINE64")
                loaders.wine64 = value;
            else if (key == "KESTRIX_WINE32")
                loaders.wine32 = value;
            else if (key == "KESTRIX_WINE32_SKIP")
                loaders.skip32 = value;
        }
        // Only the 64-bit loader is required; an empty wine32 or a non-empty skip32 limits 32-bit
        // programs.
        if (loaders.wine64.empty())
            throw std::runtime_error(script + " found no 64-bit Wine loader (scripts/install-deps.sh installs wine64)");
        return loaders;
    }();
    return found;
}

// 32 or 64 for a Windows program (from its PE header), 0 when the file is
// not one.
int windowsWidthOf(const std::string &executable)
{
    std::ifstream in(executable, std::ios::binary);
    unsigned char dos[64] = {};
    if (!in.read(reinterpret_cast<char *>(dos), sizeof dos) || dos[0] != 'M' || dos[1] != 'Z')
        return 0;
    // Offset 0x3C of the DOS header holds the PE header's file offset, little-endian; the top byte
    // is widened first so shifting it by 24 cannot overflow a signed int.
    const std::uint32_t header =
        dos[0x3C] | dos[0x3D] << 8 | dos[0x3E] << 16 | static_cast<std::uint32_t>(dos[0x3F]) << 24;
    unsigned char pe[6] = {};
    if (!in.seekg(header) || !in.read(reinterpret_cast<char *>(pe), sizeof pe) || std::memcmp(pe, "PE\0\0", 4) != 0)
        return 0;
    // The two bytes after the "PE\0\0" signature are the machine type, little-endian.
    switch (pe[4] | pe[5] << 8) {
    case 0x014C: return 32; // i386
    case 0x8664: return 64; // x86-64
    default: return 0;
    }
}

// Either the session or the message from its first failed start.
struct Instance {
    std::unique_ptr<WineSession> session;
    std::string failure;
};

Instance &theInstance()
{
    static Instance instance;
    return instance;
}

} // namespace

// Makes the session on first use and returns the same one after; once a start has failed, every
// later call throws at once instead of trying again, and whyNotRunnable reports it.
WineSession &WineSession::instance()
{
    auto &the = theInstance();
    if (the.session)
        return *the.session;
    if (!the.failure.empty())
        throw std::runtime_error("the Wine session could not be started; the first test that used it says why");
    try {
        the.session.reset(new WineSession);
    } catch (const std::exception &e) {
        the.failure = e.what();
        throw;
    }
    return *the.session;
}

// Empty when nothing known keeps the program from running; a 32-bit program gets the loader
// script's skip reason when it gave one.
std::string WineSession::whyNotRunnable(const std::string &executable)
{
    if (windowsWidthOf(executable) == 32 && !loaders().skip32.empty())
        return loaders().skip32;
    if (!theInstance().failure.empty())
        return "the Wine session could not be started; the first test that used it says why";
    return "";
}

WineSession::WineSession()
{
    const char *prefix = std::getenv("KESTLINK_WINE_PREFIX");
    if (prefix == nullptr || *prefix == '\0')
        throw std::runtime_error("KESTLINK_WINE_PREFIX is not set: the build sets it for the Windows tests");
    prefix_ = prefix;
    // Logs go beside the prefix: a prefix /tmp/p puts them in /tmp/p-logs.
    logs_ = prefix_ + "-logs";
    fs::create_directories(prefix_);
    fs::create_directories(logs_);
    // Copies: the session ends at exit, after function-local statics made
    // later than it are gone.
    wine64_ = loaders().wine64;
    wine32_ = loaders().wine32;
    // The process id makes the session name unique per test process.
    const std::string session = "kestrix-wine-" + std::to_string(::getpid());
    // WINEDEBUG=-all turns off Wine's debug channels and an empty override disables mscoree and
    // mshtml; these names also decide which inherited variables environment() drops.
    settings_ = {"WINEPREFIX=" + prefix_, "WINEDEBUG=-all",
                 "WINEDLLOVERRIDES=mscoree,mshtml=", std::string(kSessionVariable) + "=" + session};

    // First the reaper, so that nothing started after it can outlive this
    // process; it does not carry the variable, or it would end itself.
    waitFor(
        spawn({"/bin/bash", std::string(kScripts) + "/wine-session.sh", "reap", std::to_string(::getpid()), session},
              environmentWithout({kSessionVariable}), -1, -1, -1));

    // Truncated once per session; every program started later appends its standard error here.
    programLog_ = openLog(logs_ + "/programs.log", O_TRUNC | O_APPEND);
    // The serve step prints the server's process id; the leading "0" turns empty output into 0
    // instead of a stol error and "1234" into 1234, so a server_ of 0 means none and the
    // destructor skips the stop step.
    server_ = static_cast<pid_t>(std::stol("0" + step({"serve", logs_}, logs_ + "/serve.log")));
}

// A failing stop step is reported on stderr rather than thrown out of a destructor.
WineSession::~WineSession()
{
    try {
        if (server_ > 0)
            step({"stop", std::to_string(server_)}, logs_ + "/stop.log");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "stopping the Wine session: %s\n", e.what());
    }
    if (programLog_ >= 0)
        ::close(programLog_);
}

// Runs wine-session.sh with args under the 64-bit environment: its standard error goes to log,
// truncated each time, and its standard output is returned. A non-zero status throws with the
// log's last lines.
std::string WineSession::step(const std::vector<std::string> &args, const std::string &log) const
{
    std::vector<std::string> argv = {"/bin/bash", std::string(kScripts) + "/wine-session.sh"};
    argv.insert(argv.end(), args.begin(), args.end());
    const int errors = openLog(log, O_TRUNC);
    std::pair<int, std::string> result;
    try {
        result = outputOf([&](int out) { return spawn(argv, environment(64), -1, out, errors); });
    } catch (...) {
        ::close(errors);
        throw;
    }
    ::close(errors);
    if (result.first != 0)
        throw std::runtime_error("wine-session.sh " + args.front() + " for " + prefix_ + " ended with status " +
                                 std::to_string(result.first) + lastLines(log));
    return result.second;
}

// Inherited WINELOADER and every variable named in settings_ are dropped before settings_ is
// appended, so the session's values replace inherited ones instead of appearing twice. WINELOADER
// is set only for width 64; a 32-bit program gets none.
std::vector<std::string> WineSession::environment(int width) const
{
    // WINELOADER is how Wine starts the programs a program starts (services,
    // wineboot's helpers): the 64-bit loader for a 64-bit session, since
    // Debian's `wine` runs the 32-bit one whenever it is installed.
    std::vector<std::string> names = {"WINELOADER"};
    for (const auto &setting : settings_)
        names.push_back(setting.substr(0, setting.find('=')));
    auto all = environmentWithout(names);
    all.insert(all.end(), settings_.begin(), settings_.end());
    if (width == 64)
        all.push_back("WINELOADER=" + wine64_);
    return all;
}

pid_t WineSession::start(const std::string &executable, const std::vector<std::string> &args, int input,
                         int output) const
{
    // The PE header decides the loader; anything that is not an i386 or x86-64 Windows program is
    // refused.
    const int width = windowsWidthOf(executable);
    if (width == 0)
        throw std::runtime_error(executable + " is not a Windows program");
    if (const auto why = whyNotRunnable(executable); !why.empty())
        throw std::runtime_error(executable + ": " + why);
    // Wine is given only the file name and started in the program's own folder.
    std::vector<std::string> argv = {width == 64 ? wine64_ : wine32_, fs::path(executable).filename().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    // Standard error goes to the shared program log. The returned process is not reaped here: the
    // caller must wait for it.
    return spawn(argv, environment(width), input, output, programLog_, fs::absolute(executable).parent_path());
}

std::pair<int, std::string> WineSession::runProgram(const std::string &executable,
                                                    const std::vector<std::string> &args) const
{
    // Standard input is /dev/null; the result is the exit status and everything the program wrote
    // to standard output.
    return outputOf([&](int out) { return start(executable, args, -1, out); });
}

// The log holds every program's standard error for the whole session, so its tail may come from
// earlier programs.
std::string WineSession::programErrors() const { return lastLines(logs_ + "/programs.log"); }

void WineSession::linkPorts(const std::string &portDirectory) const
{
    // A failing ports step throws with the end of ports.log.
    step({"ports", portDirectory}, logs_ + "/ports.log");
}

} // namespace kestrix::testing
