// SPDX-License-Identifier: MIT
// A pseudo-terminal pair for tests that play the far end of a line
// themselves: the code under test opens the terminal side (by a link named
// like a port), the test writes and reads the master side. Opened by the
// virtual reader's own opener, with the line left as the system gives it.
#pragma once

#include <cstddef>
#include <string>

#include "kestsim/pseudo_terminal.h"

namespace kestrix::testing {

class PtyPair {
public:
    PtyPair(); // throws std::system_error
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    int master() const { return pty_.master.get(); }
    const std::string &terminalPath() const { return pty_.slavePath; }
    void writeMaster(const void *bytes, std::size_t count);
    // Reads what arrived at the master within the time given.
    std::string readMaster(int waitMs);
    // Closes both sides: whoever has the terminal open sees the line drop.
    void hangUp();

private:
    // Its slave is held open so that the master never sees a hang-up
    // between the openers of the terminal.
    kestsim::PseudoTerminal pty_;
};

} // namespace kestrix::testing
