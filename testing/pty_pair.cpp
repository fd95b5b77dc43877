// SPDX-License-Identifier: MIT
#include "kestrix_testing/pty_pair.h"

#include <poll.h>
#include <unistd.h>

#include <stdexcept>

namespace kestrix::testing {

PtyPair::PtyPair() : pty_(kestsim::openRawPseudoTerminal()) {}

void PtyPair::hangUp()
{
    pty_.slaveHold.reset();
    pty_.master.reset();
}

// A write may take fewer bytes than it was given, so the loop carries on from where the last write
// stopped; a write that takes nothing or fails throws.
void PtyPair::writeMaster(const void *bytes, std::size_t count)
{
    const auto *p = static_cast<const char *>(bytes);
    while (count > 0) {
        const ssize_t n = ::write(master(), p, count);
        if (n <= 0)
            throw std::runtime_error("write to master failed");
        p += n;
        count -= static_cast<std::size_t>(n);
    }
}

// Waits up to waitMs for the first bytes and then only 20 ms for each further chunk, so it returns
// soon after the line goes quiet. A 700-byte reply comes back from two reads, 512 then 188.
// Returns empty when nothing arrives in time.
std::string PtyPair::readMaster(int waitMs)
{
    std::string got;
    pollfd p{master(), POLLIN, 0};
    while (::poll(&p, 1, waitMs) > 0 && (p.revents & POLLIN)) {
        char buffer[512];
        const ssize_t n = ::read(master(), buffer, sizeof buffer);
        if (n <= 0)
            break;
        got.append(buffer, static_cast<std::size_t>(n));
        waitMs = 20;
    }
    return got;
}

} // namespace kestrix::testing
