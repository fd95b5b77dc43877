// SPDX-License-Identifier: MIT
#include "link.h"

#include <cstdlib>

namespace kestlink {

namespace {
// Constructed closed when the library loads; its destructor closes the port
// when the library is unloaded, at process exit at the latest.
SerialChannel theChannel;
LineSettle theLineSettle;
std::mutex theLinkMutex;
bool theLinkLost = false;
Pace thePace;
PaceMode theLinkPaceMode = PaceMode::Learned;
// A program's own choice of pace, over the environment's.
std::optional<PaceMode> theChosenPaceMode;
} // namespace

SerialChannel &channel() { return theChannel; }

LineSettle &lineSettle() { return theLineSettle; }

bool &linkLost() { return theLinkLost; }

std::unique_lock<std::mutex> lockLink() { return std::unique_lock<std::mutex>(theLinkMutex); }

Pace &pace() { return thePace; }

PaceMode linkPaceMode() { return theLinkPaceMode; }

void startPace()
{
    thePace.reset();
    theLinkPaceMode = theChosenPaceMode ? *theChosenPaceMode : paceModeNamed(std::getenv("KESTLINK_PACE"));
}

void setPaceMode(std::optional<PaceMode> mode)
{
    auto lock = lockLink();
    theChosenPaceMode = mode;
}

PaceMode paceMode()
{
    auto lock = lockLink();
    return theLinkPaceMode;
}

std::chrono::microseconds learnedPause()
{
    auto lock = lockLink();
    return thePace.learner().pause();
}

} // namespace kestlink
