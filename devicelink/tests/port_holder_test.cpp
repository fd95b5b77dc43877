// SPDX-License-Identifier: MIT
// Who holds a port, when a container or a private mount namespace has
// pseudo-terminals of its own: each devpts instance numbers its terminals
// from 0, so another instance's /dev/pts/N is not this one's and its holder
// holds nothing of ours.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "port_holder.h"

namespace {

// In a mount namespace of its own, with a fresh devpts on /dev/pts, opens
// terminals up to number `wanted` and keeps them open; writes 'y' when it
// holds /dev/pts/<wanted> of its own instance, 'n' when the system allows no
// such namespace.
[[noreturn]] void holdOwnTerminal(int wanted, int ready)
{
    const bool root = ::geteuid() == 0;
    if (::unshare(root ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("devpts", "/dev/pts", "devpts", 0, "newinstance,ptmxmode=0666") != 0) {
        (void)!::write(ready, "n", 1);
        ::_exit(0);
    }
    for (int n = 0; n <= wanted; ++n) {
        const int master = ::open("/dev/pts/ptmx", O_RDWR | O_NOCTTY);
        if (master < 0 || ::unlockpt(master) != 0)
            break;
        const std::string terminal = "/dev/pts/" + std::to_string(n);
        if (n == wanted && ::open(terminal.c_str(), O_RDWR | O_NOCTTY) >= 0) {
            (void)!::write(ready, "y", 1);
            ::pause();
        }
    }
    (void)!::write(ready, "n", 1);
    ::_exit(0);
}

} // namespace

TEST(PortHolderTest, AnotherInstancesTerminalOfTheSameNumberIsNoHolder)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string path = ::ptsname(master);
    const int number = std::stoi(path.substr(path.rfind('/') + 1));

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        holdOwnTerminal(number, ready[1]);
    ::close(ready[1]);
    char answer = 'n';
    (void)!::read(ready[0], &answer, 1);
    ::close(ready[0]);

    const auto holder = kestlink::portHolder(path);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(master);
    if (answer != 'y')
        GTEST_SKIP() << "no private mount namespace with a devpts of its own here";
    EXPECT_FALSE(holder.has_value()) << path << " is said to be held by " << holder->program << " (PID " << holder->pid
                                     << "), which holds its own instance's terminal of that number";
}
