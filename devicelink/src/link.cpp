// SPDX-License-Identifier: MIT
#include "link.h"

#include <cstdlib>

namespace kestlink {

Link &processLink()
{
    // A function-local static is built on the first call, so every exported function shares this
    // one Link.
    static Link theLink;
    return theLink;
}

void Link::close()
{
    std::lock_guard lock(mutex_);
    channel_.close();
    // An explicit close is no loss: clearing lost_ makes state() report Closed rather than Lost.
    lost_ = false;
}

LinkState Link::state() const
{
    std::lock_guard lock(mutex_);
    if (!channel_.isClosed())
        return LinkState::Open;
    return lost_ ? LinkState::Lost : LinkState::Closed;
}

void Link::startConnection()
{
    lost_ = false;
    // Each connection starts with nothing learned, and a choice made by setPaceMode wins over
    // KESTLINK_PACE.
    pace_.reset();
    // The environment is read again at every connect, so a changed KESTLINK_PACE takes effect on
    // the next one.
    paceMode_ = chosenPaceMode_ ? *chosenPaceMode_ : paceModeNamed(std::getenv("KESTLINK_PACE"));
}

void Link::setPaceMode(std::optional<PaceMode> mode)
{
    std::lock_guard lock(mutex_);
    chosenPaceMode_ = mode;
}

PaceMode Link::paceMode() const
{
    std::lock_guard lock(mutex_);
    return paceMode_;
}

std::chrono::microseconds Link::learnedPause() const
{
    std::lock_guard lock(mutex_);
    return pace_.learner().pause();
}

std::vector<PortTry> Link::connectReport() const
{
    std::lock_guard lock(mutex_);
    // A copy is returned, so the caller keeps it after the lock is released.
    return report_;
}

std::string Link::connectedPortPath() const
{
    std::lock_guard lock(mutex_);
    return channel_.lastOpenPath();
}

} // namespace kestlink
