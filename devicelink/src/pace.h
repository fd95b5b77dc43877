// SPDX-License-Identifier: MIT
// When the next request may go out: the pace of one connection.
//
// The library reads each reply as soon as it is whole and may send the next
// request at once. Some readers are still busy for a while after they have
// answered and ignore, or spoil, a request that comes too soon. The pace
// learns that rest from failures: it keeps a pause between the end of a read
// and the next request, starting at none, and never longer than the pause the
// reader had when every transaction waited its command's fixed time and then
// 20 ms of silence (about 47 ms after a record's reply). A call whose reply
// failed is asked once more after that full pause, so a reader served by the
// fixed design is served here too.
//
// How the pause is learned: a first attempt that fails at pause p, where the
// second attempt, after the full pause, is answered, shows that p is too
// short; one that succeeds at p shows that p is enough. A call that fails
// both times (a refusal, a fault that recurs) says nothing of the rest. A failed
// attempt costs far more than a pause a little too long (the read waits out
// its time, the line its settling, then the call is asked again: about
// 370 ms for a record), so the pause is found from above. After a failure it
// goes almost to the full pause, where the call's second attempt was just
// answered; each call that succeeds then takes it a step lower, the step
// twice as long each time, never down to a pause known too short (halfway
// to it instead); a failure starts the steps again from the shortest pause
// known enough. It settles within kResolution above what the reader needs,
// after two or three failed calls, and against a prompt reader it stays at
// none. A failure at the settled pause (the reader got slower, or a fault on
// the line) starts the search again from the top.
//
// A fault on the line looks like a reader that needs more rest, and each one
// would leave the pause a step longer for good. So after kForgiveAfter calls
// in a row that succeeded, the longest pause known too short is tried once
// more: if the reader answers, the pause stays a step lower; if not, it goes
// back up at once, and the next try waits twice as many calls. A reconnect
// starts over at none.
#pragma once

#include <chrono>
#include <optional>

#include "host.h"

namespace kestlink {

// KESTLINK_PACE's value: "fixed" and "prompt" name those modes; anything
// else, or none, is the learned pace.
PaceMode paceModeNamed(const char *value);
// The name the trace gives a mode: "learned", "fixed" or "prompt".
const char *paceModeName(PaceMode mode);

// The learned pause, as pure arithmetic on durations: tests drive it without
// a port.
class PauseLearner {
public:
    using Duration = std::chrono::microseconds;
    static constexpr Duration kResolution{2000};
    static constexpr unsigned kForgiveAfter = 1000;

    Duration pause() const { return pause_; }
    // A first attempt succeeded `gap` after the last read: usually pause(),
    // more when the caller took its time between calls. The gap is what the
    // reader was shown to need at most.
    void succeeded(Duration gap);
    // A first attempt failed `gap` after the last read and the second, after
    // fullPause, was answered; fullPause is the most the pause may be. Only
    // as much as pause() is taken to be too short: a longer gap that failed
    // (after the caller's own pause, say) more likely met a fault on the
    // line than a reader still busy.
    void failed(Duration gap, Duration fullPause);
    void reset() { *this = PauseLearner{}; }

private:
    Duration pause_{0};
    std::optional<Duration> tooShort_; // the longest pause a call failed at
    std::optional<Duration> enough_;   // the shortest gap a call succeeded after
    Duration step_{kResolution};       // the next step down
    unsigned streak_ = 0;              // calls in a row that succeeded
    unsigned forgiveAfter_ = kForgiveAfter;
    bool forgiving_ = false; // the pause is one that failed before, tried again
};

class Pace {
public:
    using Clock = std::chrono::steady_clock;
    // The silence that ended a read in the fixed design.
    static constexpr std::chrono::milliseconds kSilence{20};

    // A new connection: no pause, nothing learned.
    void reset();

    // An exchange ended: the request had gone out at `sent`, its read ended
    // at `readEnded`; the command's fixed wait was `wait`.
    void exchangeEnded(Clock::time_point sent, Clock::time_point readEnded, std::chrono::milliseconds wait);

    // When the next request may go out: the learned pause after the last
    // read, but never later than the fixed design would have sent it.
    Clock::time_point nextRequestAt() const;
    // How long a request going out at `now` comes after the last read.
    PauseLearner::Duration gapBefore(Clock::time_point now) const;
    // When a failed call's second attempt may go out: the fixed design's
    // own moment.
    Clock::time_point retryAt() const { return fullPauseEnd_; }
    // The fixed design's pause after the last read.
    PauseLearner::Duration fullPause() const;

    PauseLearner &learner() { return learner_; }
    const PauseLearner &learner() const { return learner_; }

private:
    PauseLearner learner_;
    Clock::time_point lastRead_{};
    Clock::time_point fullPauseEnd_{};
};

} // namespace kestlink
