// SPDX-License-Identifier: MIT
#include "pace.h"

#include <algorithm>
#include <cstring>

namespace kestlink {

PaceMode paceModeNamed(const char *value)
{
    if (value != nullptr && std::strcmp(value, "fixed") == 0)
        return PaceMode::Fixed;
    if (value != nullptr && std::strcmp(value, "prompt") == 0)
        return PaceMode::Prompt;
    return PaceMode::Learned;
}

const char *paceModeName(PaceMode mode)
{
    switch (mode) {
    case PaceMode::Fixed: return "fixed";
    case PaceMode::Prompt: return "prompt";
    case PaceMode::Learned: break;
    }
    return "learned";
}

void PauseLearner::succeeded(Duration gap)
{
    forgiving_ = false;
    ++streak_;
    // A gap no longer than one that failed proves nothing against that
    // failure (the reader's reply may have come later this time): it does
    // not take the pause down to it.
    if ((!enough_ || gap < *enough_) && (!tooShort_ || gap > *tooShort_))
        enough_ = gap;
    if (tooShort_ && streak_ >= forgiveAfter_) {
        // Perhaps that failure was the line's, not the reader's: try again.
        pause_ = *tooShort_;
        tooShort_.reset();
        streak_ = 0;
        forgiving_ = true;
        return;
    }
    if (!tooShort_)
        return; // nothing shown too short: the pause stands
    if (*enough_ - *tooShort_ <= kResolution) {
        pause_ = *enough_; // settled
        return;
    }
    Duration next = *enough_ - step_;
    step_ *= 2;
    if (next <= *tooShort_)
        next = *tooShort_ + (*enough_ - *tooShort_) / 2;
    pause_ = next;
}

void PauseLearner::failed(Duration gap, Duration fullPause)
{
    if (forgiving_) // it was the reader's: ask less often
        forgiveAfter_ = std::min(2 * forgiveAfter_, kForgiveAfter << 10);
    forgiving_ = false;
    streak_ = 0;
    fullPause = std::max(fullPause, Duration{0});
    const Duration shown = std::min(gap, pause_);
    if (!tooShort_ || shown > *tooShort_)
        tooShort_ = shown;
    // The call's second attempt went after the full pause and was answered;
    // what was enough is not any more.
    if (!enough_ || *enough_ <= *tooShort_)
        enough_ = std::max(fullPause, *tooShort_);
    enough_ = std::min(*enough_, std::max(fullPause, *tooShort_));
    step_ = kResolution;
    if (*enough_ - *tooShort_ <= kResolution)
        pause_ = *enough_;
    else
        pause_ = std::max(*tooShort_ + (*enough_ - *tooShort_) / 2, *enough_ - step_);
    pause_ = std::min(pause_, fullPause);
}

void Pace::reset()
{
    learner_.reset();
    lastRead_ = {};
    fullPauseEnd_ = {};
}

void Pace::exchangeEnded(Clock::time_point sent, Clock::time_point readEnded, std::chrono::milliseconds wait)
{
    lastRead_ = readEnded;
    // The fixed design read only after the wait, and its read ended on 20 ms
    // of silence after the reply: its next request went out then.
    fullPauseEnd_ = std::max(sent + wait, readEnded) + kSilence;
}

PauseLearner::Duration Pace::fullPause() const
{
    return std::chrono::duration_cast<PauseLearner::Duration>(fullPauseEnd_ - lastRead_);
}

Pace::Clock::time_point Pace::nextRequestAt() const { return std::min(lastRead_ + learner_.pause(), fullPauseEnd_); }

PauseLearner::Duration Pace::gapBefore(Clock::time_point now) const
{
    return std::chrono::duration_cast<PauseLearner::Duration>(now - lastRead_);
}

} // namespace kestlink
