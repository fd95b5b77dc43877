// SPDX-License-Identifier: MIT
#include "kestsim/pseudo_terminal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>

#include <cerrno>
#include <system_error>

namespace kestsim {
namespace {

// Reads errno at the moment it is called, so it must come right after the failing call, before
// anything else can change errno.
[[noreturn]] void fail(const char *what) { throw std::system_error(errno, std::generic_category(), what); }

// 8 data bits, no parity, no echo, no line editing, no flow control: the
// line carries binary frames.
void makeReaderLine(int fd)
{
    termios settings{};
    if (tcgetattr(fd, &settings) != 0)
        fail("tcgetattr on pseudo-terminal");
    cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // A read on the slave returns as soon as one byte is there, with no inter-byte timer.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    cfsetispeed(&settings, B115200);
    cfsetospeed(&settings, B115200);
    if (tcsetattr(fd, TCSANOW, &settings) != 0)
        fail("tcsetattr on pseudo-terminal");
}

} // namespace

// grantpt and unlockpt must both succeed before the slave named by ptsname_r can be opened.
// ptsname_r returns its error rather than setting errno, hence the copy into errno before fail.
PseudoTerminal openPseudoTerminalMaster()
{
    PseudoTerminal pty;
    pty.master.reset(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!pty.master)
        fail("posix_openpt");
    if (grantpt(pty.master.get()) != 0)
        fail("grantpt");
    if (unlockpt(pty.master.get()) != 0)
        fail("unlockpt");
    char name[128];
    if (const int error = ptsname_r(pty.master.get(), name, sizeof name); error != 0) {
        errno = error;
        fail("ptsname_r");
    }
    pty.slavePath = name;
    return pty;
}

PseudoTerminal openRawPseudoTerminal()
{
    PseudoTerminal pty = openPseudoTerminalMaster();
    // The held slave keeps the line open on the simulator's side, so the master does not see a
    // hang-up whenever the host closes its end.
    pty.slaveHold.reset(::open(pty.slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!pty.slaveHold)
        fail("opening pseudo-terminal slave");
    termios settings{};
    if (tcgetattr(pty.slaveHold.get(), &settings) != 0)
        fail("tcgetattr on pseudo-terminal");
    cfmakeraw(&settings);
    if (tcsetattr(pty.slaveHold.get(), TCSANOW, &settings) != 0)
        fail("tcsetattr on pseudo-terminal");
    return pty;
}

PseudoTerminal openPseudoTerminal()
{
    // The master is made non-blocking, so a write the host does not drain returns EAGAIN instead
    // of stalling the port thread. The line settings are applied through the held slave.
    PseudoTerminal pty = openRawPseudoTerminal();
    const int flags = fcntl(pty.master.get(), F_GETFL);
    if (flags < 0 || fcntl(pty.master.get(), F_SETFL, flags | O_NONBLOCK) != 0) {
        fail("fcntl on pseudo-terminal master");
    }
    makeReaderLine(pty.slaveHold.get());
    return pty;
}

} // namespace kestsim
