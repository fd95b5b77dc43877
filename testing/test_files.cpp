// SPDX-License-Identifier: MIT
#include "kestrix_testing/test_files.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <sched.h>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kestrix::testing {

// Creates a fresh, uniquely named folder under the system's temporary directory; when mkdtemp
// cannot make one the constructor throws, so an object always owns a folder that it made.
TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrix-core-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX of a writable, NUL-terminated buffer in place, so a
    // copy is needed instead of the string's const data; the rewritten buffer is then the folder's
    // name.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = name.data();
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // Owner permissions are added back before removal so that remove_all can list and delete the
    // folder's entries even if they were taken away from it; both steps ignore errors, so the
    // destructor never throws.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    // Reads the whole file in binary mode, so bytes come back with no newline translation; an
    // empty file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A stream that failed to open is already in a failed state, so this one check covers both a
    // failed open and a failed write.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

bool exists(const std::string &path)
{
    struct stat status {};
    // lstat does not follow a symbolic link, so a link counts as existing even when its target is
    // gone.
    return ::lstat(path.c_str(), &status) == 0;
}

void makeFifo(const std::string &path)
{
    // The umask still narrows the mode; an existing path makes mkfifo fail and this throw.
    if (::mkfifo(path.c_str(), 0666) != 0)
        throw std::runtime_error("mkfifo failed: " + path);
}

RefusedPaths makeRefusedPaths(const TempDir &dir)
{
    RefusedPaths refused{dir.file("pipe"), {}};
    makeFifo(refused.fifo);
    // The socket name is made before the list that refers to it; makeSocketName throws if it
    // cannot be bound.
    makeSocketName(dir.file("socket"));
    // Each case pairs a path with a text: the folder itself, the pipe, three character devices and
    // the socket.
    refused.cases = {
        {dir.path(), "这是一个文件夹"}, {refused.fifo, "这是一个管道"}, {"/dev/null", "这是一个设备"},
        {"/dev/zero", "这是一个设备"},  {"/dev/full", "这是一个设备"},  {dir.file("socket"), "这是一个套接字"},
    };
    return refused;
}

void makeSocketName(const std::string &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path needs room for the path and its terminating NUL, hence >=: with Linux's 108-byte
    // sun_path a 107-character path fits and a 108-character one throws.
    if (path.size() >= sizeof(address.sun_path))
        throw std::runtime_error("socket name too long: " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Binding a Unix socket creates a socket-type entry in the file system; closing the descriptor
    // leaves that entry behind with nothing listening on it.
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd); // the name stays
    if (!bound)
        throw std::runtime_error("cannot bind a socket to " + path);
}

bool returnsWithin10s(const std::function<void()> &call, const std::string &fifo, const std::function<void()> &release)
{
    // The call runs on its own thread; a future from std::async waits for that thread when
    // destroyed, so this function cannot return before the call has ended, however long that
    // takes.
    std::future<void> done = std::async(std::launch::async, call);
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
        done.get();
        return true;
    }
    // release, when given, runs first as another way of ending the blocked call before the pipe is
    // worked.
    if (release)
        release();
    // Opened for both reading and writing, the pipe lets a blocked open on
    // either end through; closed again, it ends a blocked read (no writer
    // left) and fails a write (no reader left: EPIPE, not the signal).
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
        // The pipe is held open for up to 100 ms, or until the call finishes, then closed and
        // reopened on the next round.
        done.wait_for(std::chrono::milliseconds(100));
        if (fd >= 0)
            ::close(fd);
    }
    // The signal disposition is process-wide, so the previous one is put back as soon as the call
    // has ended.
    std::signal(SIGPIPE, previous);
    // get rethrows anything the call threw, so a call that was stuck and then failed still reports
    // its error.
    done.get();
    return false;
}

namespace {

bool writeProcFile(const char *path, const std::string &text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Success only when the whole text goes out in a single write.
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

// In the child: a user namespace in which this user is root, so that it may
// mount in a mount namespace of its own; changes go to no other namespace.
bool mountSmallFileSystem(const std::string &mountPoint, std::size_t bytes)
{
    // The ids are read before unshare: in the new user namespace, until the maps are written, they
    // no longer read as this user's.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    // Order matters: setgroups must be denied before an unprivileged process may write gid_map;
    // the maps make namespace root this user; making / recursively private keeps the tmpfs mount
    // from propagating to mounts shared with the parent; size caps the tmpfs at the given bytes.
    return ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && writeProcFile("/proc/self/setgroups", "deny") &&
           writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
           writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1") &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("kestrix-test", mountPoint.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                   ("size=" + std::to_string(bytes)).c_str()) == 0;
}

} // namespace

// Runs body in a forked child with its own tmpfs at mountPoint and returns the child's exit
// status: the body's result, 1 if it threw or the child died by a signal, or kNoSmallFileSystem if
// the namespaces or mount could not be set up. Only the low eight bits of the result survive, so
// 256 would read as 0.
int inSmallFileSystem(const std::string &mountPoint, std::size_t bytes, const std::function<int()> &body)
{
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        // _exit: the child must not run the parent's destructors (which
        // would remove the caller's folder) nor report as the test program.
        if (!mountSmallFileSystem(mountPoint, bytes))
            ::_exit(kNoSmallFileSystem);
        int result = 1;
        try {
            result = body();
        } catch (...) {
        }
        ::_exit(result);
    }
    int status = 0;
    // waitpid is retried when a signal interrupts it; any other failure throws.
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            throw std::runtime_error("waitpid failed");
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace kestrix::testing
