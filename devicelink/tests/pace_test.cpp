// SPDX-License-Identifier: MIT
// How the pace learns a reader's rest, without a port: a reader that needs
// `need` after its reply fails every request sent after a shorter pause.
#include <gtest/gtest.h>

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

Learning learn(Duration need, int calls = 200)
{
    PauseLearner learner;
    int failures = 0;
    for (int i = 0; i < calls; ++i) {
        if (learner.pause() >= need) {
            learner.succeeded();
        } else {
            ++failures;
            learner.failed(kFullPause);
        }
        EXPECT_LE(learner.pause(), kFullPause) << "never past the fixed pace's own pause";
    }
    return {learner.pause(), failures};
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
    learner.succeeded();
    EXPECT_EQ(learner.pause(), 0us) << "a prompt reader gets no pause";
    learner.failed(kFullPause); // a fault on the line, once
    EXPECT_GT(learner.pause(), 0us);
    for (int i = 0; i < 20; ++i)
        learner.succeeded();
    EXPECT_LE(learner.pause(), PauseLearner::kResolution) << "and it comes back down";

    // The reader got slower than the pause it had settled on.
    for (int i = 0; i < 40; ++i) {
        if (learner.pause() >= 30ms)
            learner.succeeded();
        else
            learner.failed(kFullPause);
    }
    EXPECT_GE(learner.pause(), 30ms);
    EXPECT_LE(learner.pause(), 30ms + PauseLearner::kResolution);
}

TEST(PauseLearner, AFaultOnTheLineCostsAPauseOnlyForAWhile)
{
    PauseLearner learner;
    learner.failed(kFullPause); // a prompt reader, and one spoilt reply
    int calls = 0;
    while (learner.pause() > 0us && calls < 10000) {
        learner.succeeded();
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
        pace.learner().failed(pace.fullPause());
    EXPECT_EQ(pace.nextRequestAt(), pace.retryAt()) << "capped at the fixed pace's moment";

    // A reply that came after the wait: the fixed pace read on 20 ms after it.
    pace.exchangeEnded(sent, sent + 50ms, 30ms);
    EXPECT_EQ(pace.retryAt(), sent + 70ms);

    pace.reset();
    EXPECT_EQ(pace.learner().pause(), 0us) << "a reconnect starts at none";
}
