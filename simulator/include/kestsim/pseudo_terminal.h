// SPDX-License-Identifier: MIT
// The one opener of pseudo-terminal pairs: the virtual reader's ports, the
// tests that play the far end of a line themselves (kestrix_testing's
// PtyPair) and the programs the tests start on a terminal (its ChildProcess)
// open theirs here.
#pragma once

#include <string>

#include "kestsim/unique_fd.h"

namespace kestsim {

// A freshly opened pseudo-terminal pair. A slave held here (slaveHold) is
// never read: while it stays open, the master does not see a hang-up each
// time a host closes its end, and the settings survive between hosts.
struct PseudoTerminal {
    UniqueFd master;
    UniqueFd slaveHold; // empty from openPseudoTerminalMaster
    std::string slavePath;
};

// The pair as a reader's port: the master non-blocking, the slave set to the
// reader's line (raw, 8 data bits, 115200 baud, no flow control). Throws
// std::system_error.
PseudoTerminal openPseudoTerminal();

// The master alone (blocking) and the slave's path: nothing holds the slave
// and its settings are the system's, for a program started on it as its
// terminal, which opens the slave itself and sees a terminal as a person's
// is. Throws std::system_error.
PseudoTerminal openPseudoTerminalMaster();

// The pair with a blocking master and the slave only made raw (cfmakeraw),
// its speed and control flags as the system gives them: a test that checks
// what a host sets on the line, and that it puts back what it found, starts
// from a line the host has yet to set. Throws std::system_error.
PseudoTerminal openRawPseudoTerminal();

} // namespace kestsim
