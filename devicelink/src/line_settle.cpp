// SPDX-License-Identifier: MIT
#include "line_settle.h"

#include <algorithm>

#include "steady_wait.h"

namespace kestlink {

void LineSettle::readEnded(bool wholeReply, Clock::time_point when)
{
    // Only a read that did not end on the whole reply leaves the line owed its settle time.
    owed_ = !wholeReply;
    until_ = when + kSettleTime;
    lastRead_ = when;
}

void LineSettle::waitBeforeRequest()
{
    if (owed_)
        sleepUntil(until_);
    owed_ = false;
}

void LineSettle::waitBeforeConnect()
{
    // A connect always waits kTrailTime after the last read, or the owed settle time when that
    // ends later.
    sleepUntil(owed_ ? std::max(until_, lastRead_ + kTrailTime) : lastRead_ + kTrailTime);
    owed_ = false;
}

} // namespace kestlink
