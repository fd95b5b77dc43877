// SPDX-License-Identifier: MIT
// How the pace learns a reader's rest, without a port: a reader that needs
// `need` after its reply fails every request sent after a shorter pause.
#include <gtest/gtest.h>

#include <string>

#include "pace.h"

using kestlink::Pace;
using kestlink::PauseLearner;
using namespace std::chrono_literals;

namespace {

using Duration = PauseLearner::Duration;

// The fixed pace's pause after a record's reply: 30 ms of wait, the reply
// 3.7 ms into it, 20 ms of silence.
constexpr Duration kFullPause = 46300us;

struct Learning {
    Duration settled;
    int failures;
};

// `calls` calls to a reader that needs `need`; before call i the caller
// itself takes callerTime(i) beyond the pause (a program that works between
// its calls, a process that is scheduled late).
template <typename CallerTime> Learning learn(Duration need, int calls, CallerTime callerTime)
{
    PauseLearner learner;
    int failures = 0;
    for (int i = 0; i < calls; ++i) {
        const Duration gap = learner.pause() + callerTime(i);
        if (gap >= need) {
            learner.succeeded(gap);
        } else {
            ++failures;
            learner.failed(gap, kFullPause);
        }
        EXPECT_LE(learner.pause(), kFullPause) << "never past the fixed pace's own pause";
    }
    return {learner.pause(), failures};
}

Learning learn(Duration need, int calls = 200)
{
    return learn(need, calls, [](int) { return Duration{0}; });
}

} // namespace

TEST(PauseLearner, SettlesJustAboveWhatTheReaderNeeds)
{
    struct Case {
        Duration need;
        int mostFailures;
    };
    // A failed call costs far more than a pause a little too long: few fail.
    for (const Case c : {Case{0us, 0}, Case{8ms, 2}, Case{20ms, 3}, Case{40ms, 2}, Case{46ms, 2}}) {
        SCOPED_TRACE(c.need.count());
        const auto l = learn(c.need);
        EXPECT_GE(l.settled, c.need);
        EXPECT_LE(l.settled, c.need + PauseLearner::kResolution);
        EXPECT_LE(l.failures, c.mostFailures);
    }
}

TEST(PauseLearner, AFailureAtTheSettledPauseSearchesAgain)
{
    PauseLearner learner;
    learner.succeeded(300us);
    EXPECT_EQ(learner.pause(), 0us) << "a prompt reader gets no pause";
    learner.failed(0us, kFullPause); // a fault on the line, once
    EXPECT_GT(learner.pause(), 0us);
    for (int i = 0; i < 20; ++i)
        learner.succeeded(learner.pause());
    EXPECT_LE(learner.pause(), PauseLearner::kResolution) << "and it comes back down";

    // The reader got slower than the pause it had settled on.
    for (int i = 0; i < 40; ++i) {
        if (learner.pause() >= 30ms)
            learner.succeeded(learner.pause());
        else
            learner.failed(learner.pause(), kFullPause);
    }
    EXPECT_GE(learner.pause(), 30ms);
    EXPECT_LE(learner.pause(), 30ms + PauseLearner::kResolution);
}

TEST(PauseLearner, AFaultOnTheLineCostsAPauseOnlyForAWhile)
{
    PauseLearner learner;
    learner.failed(0us, kFullPause); // a prompt reader, and one spoilt reply
    int calls = 0;
    while (learner.pause() > 0us && calls < 10000) {
        learner.succeeded(learner.pause());
        ++calls;
    }
    EXPECT_EQ(learner.pause(), 0us) << "back to none";
    EXPECT_GE(calls, static_cast<int>(PauseLearner::kForgiveAfter)) << "not before many calls have gone well";
    EXPECT_LE(calls, static_cast<int>(PauseLearner::kForgiveAfter) + 10);
}

TEST(PauseLearner, AReaderThatNeedsItsRestIsAskedSoonerSeldom)
{
    // Each try of the pause that failed before costs one failed call, and
    // the next try waits twice as long: over 8000 calls, three tries.
    const auto l = learn(40ms, 8000);
    EXPECT_GE(l.settled, 40ms);
    EXPECT_LE(l.settled, 40ms + PauseLearner::kResolution);
    EXPECT_LE(l.failures, 2 + 3);
}

// A call that went well only because the caller took longer than the pause
// shows what the reader needed, not that the shorter pause would have done.
TEST(PauseLearner, ACallerThatTakesItsOwnTimeDoesNotMisleadIt)
{
    for (const Duration extra : {Duration{6ms}, Duration{15ms}})
        for (const int late : {0, 1}) { // every second call, from the first or the second on
            SCOPED_TRACE(std::to_string(extra.count()) + " us on calls " + std::to_string(late) + ", " +
                         std::to_string(late + 2) + ", ...");
            const auto l = learn(40ms, 300, [=](int i) { return i % 2 == late ? extra : Duration{0}; });
            EXPECT_LE(l.failures, 3);
            EXPECT_GE(l.settled, 40ms);
        }
}

// A first attempt that failed long after the last read (the caller was idle)
// met a fault, not a reader still busy: it does not teach a long pause.
TEST(PauseLearner, AFailureAfterAnIdleCallerTeachesNoLongPause)
{
    PauseLearner learner;
    learner.failed(5s, kFullPause);
    for (int i = 0; i < 20; ++i)
        learner.succeeded(learner.pause());
    EXPECT_LE(learner.pause(), PauseLearner::kResolution);
}

TEST(PauseLearner, AReaderTheFixedPaceServesIsServedAtItsPause)
{
    // A reader that needs more than any pause may be: the pause stays at
    // the fixed pace's, where the second attempt of each call succeeds.
    const auto l = learn(60ms, 50);
    EXPECT_EQ(l.settled, kFullPause);
}

TEST(Pace, TheNextRequestWaitsThePauseButNeverPastTheFixedPacesMoment)
{
    Pace pace;
    const auto sent = Pace::Clock::now();
    const auto readEnded = sent + 4ms; // a record's reply, whole
    pace.exchangeEnded(sent, readEnded, 30ms);
    EXPECT_EQ(pace.nextRequestAt(), readEnded) << "nothing learned: at once";
    EXPECT_EQ(pace.retryAt(), sent + 30ms + Pace::kSilence);
    EXPECT_EQ(pace.fullPause(), 46ms);

    for (int i = 0; i < 3; ++i)
        pace.learner().failed(pace.learner().pause(), pace.fullPause());
    EXPECT_EQ(pace.nextRequestAt(), pace.retryAt()) << "capped at the fixed pace's moment";

    // A reply that came after the wait: the fixed pace read on 20 ms after it.
    pace.exchangeEnded(sent, sent + 50ms, 30ms);
    EXPECT_EQ(pace.retryAt(), sent + 70ms);

    pace.reset();
    EXPECT_EQ(pace.learner().pause(), 0us) << "a reconnect starts at none";
}
