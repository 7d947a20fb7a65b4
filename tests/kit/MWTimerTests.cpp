/*
 * Exercises the timer wrapper on the Qt event loop: the block receives the timer itself on every
 * firing, invalidate drops both the system timer and the block, and invalidateTimerOnly stops only
 * the system timer so that run can restart the same block. A scheduled timer keeps itself alive
 * with no outside owner until it is invalidated or, when one-shot, has fired. A parameterised
 * table pins how an interval in seconds becomes the system timer's interval in milliseconds.
 * Repeating timers are stopped at the end of their tests so none keeps firing afterwards.
 */
#include "MWTimer.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <limits>

namespace {
// Runs the event loop until `done` says so or the limit passes; the limit is
// only a safety net, the tests never depend on it.
template <typename Predicate> bool spinUntil(Predicate done, int limitMs = 5000)
{
    // qWaitFor processes events between checks and returns whether done became true, so an
    // ASSERT_TRUE on it fails the test at the limit instead of hanging.
    return QTest::qWaitFor(done, limitMs);
}
} // namespace

TEST(MWTimer, RepeatingTimerPassesItselfAndKeepsFiring)
{
    std::vector<MWTimer *> seen;
    auto timer = MWTimer::timerWithInterval(0.01, true, [&](MWTimer *t) { seen.push_back(t); });
    ASSERT_TRUE(spinUntil([&] { return seen.size() >= 3; }));
    for (MWTimer *t : seen)
        EXPECT_EQ(t, timer.get());
    timer->invalidate();
}

TEST(MWTimer, FirstFiringWaitsOneInterval)
{
    int fired = 0;
    auto timer = MWTimer::timerWithInterval(0.05, false, [&](MWTimer *) { ++fired; });
    // One pass of the loop right after creation must not fire it, since the first firing is a full
    // 50 ms interval away.
    QCoreApplication::processEvents();
    EXPECT_EQ(fired, 0);
    ASSERT_TRUE(spinUntil([&] { return fired == 1; }));
    // 120 ms is more than two intervals, enough room for a second firing if the timer wrongly
    // repeated.
    QTest::qWait(120);
    EXPECT_EQ(fired, 1) << "a one-shot timer fires once";
    EXPECT_NE(timer->timer(), nullptr) << "the spent timer stays until the next run";
}

TEST(MWTimer, InvalidateInsideTheBlockStopsARepeatingTimer)
{
    int fired = 0;
    auto timer = MWTimer::timerWithInterval(0.01, true, [&](MWTimer *t) {
        ++fired;
        t->invalidate();
    });
    ASSERT_TRUE(spinUntil([&] { return fired == 1; }));
    // After 60 ms, six intervals, the count must still be 1, and no system timer may be left.
    QTest::qWait(60);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(timer->timer(), nullptr);
    EXPECT_FALSE(timer->didFinishBlock());
}

TEST(MWTimer, InvalidateTimerOnlyThenRunResumesWithTheSameBlock)
{
    int fired = 0;
    auto timer = MWTimer::timerWithInterval(0.01, true, [&](MWTimer *) { ++fired; });
    // With only the system timer stopped, 40 ms (four intervals) pass with no firing, yet the
    // block is kept for run to use.
    timer->invalidateTimerOnly();
    QTest::qWait(40);
    EXPECT_EQ(fired, 0);
    timer->run();
    ASSERT_TRUE(spinUntil([&] { return fired >= 2; }));
    timer->invalidate();
}

TEST(MWTimer, RunAfterInvalidateFiresWithoutCallingAnything)
{
    int fired = 0;
    auto timer = MWTimer::timerWithInterval(0.01, true, [&](MWTimer *) { ++fired; });
    timer->invalidate();
    timer->run();
    ASSERT_NE(timer->timer(), nullptr);
    int ticks = 0;
    // With the block gone, a separate slot on the system timer's timeout is the only way to see it
    // firing; its receiver is that timer, so the connection goes when the timer does.
    QObject::connect(timer->timer(), &QTimer::timeout, timer->timer(), [&] { ++ticks; });
    ASSERT_TRUE(spinUntil([&] { return ticks >= 2; }));
    EXPECT_EQ(fired, 0);
    timer->invalidateTimerOnly();
}

TEST(MWTimer, ScheduledTimerOutlivesItsLastReferenceUntilInvalidated)
{
    int fired = 0;
    std::weak_ptr<MWTimer> weak;
    {
        auto timer = MWTimer::timerWithInterval(0.01, true, [&](MWTimer *t) {
            if (++fired == 2)
                t->invalidate();
        });
        weak = timer;
    }
    ASSERT_FALSE(weak.expired()) << "a scheduled timer keeps itself alive";
    ASSERT_TRUE(spinUntil([&] { return fired == 2; }));
    // One more pass of the loop before the check, so that a release the timer leaves to the loop
    // after invalidate is counted.
    QCoreApplication::processEvents();
    EXPECT_TRUE(weak.expired()) << "invalidate lets it go";
}

TEST(MWTimer, OneShotTimerWithoutOwnerFiresThenGoes)
{
    int fired = 0;
    std::weak_ptr<MWTimer> weak = MWTimer::timerWithInterval(0.01, false, [&](MWTimer *) { ++fired; });
    ASSERT_TRUE(spinUntil([&] { return fired == 1; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(weak.expired());
}

TEST(MWTimer, Description)
{
    auto timer = MWTimer::timerWithInterval(2.5, false, [](MWTimer *) {});
    // %f prints the interval with six decimals, so 2.5 becomes 2.500000, and %p prints the address
    // in the form the description is expected to use.
    const QString expected = QString::asprintf("<MWTimer %p, interval=2.500000, repeats=NO, userInfo=(null)>",
        static_cast<const void *>(timer.get()));
    EXPECT_EQ(timer->description(), expected);
    timer->setRepeats(true);
    timer->setUserInfo(QStringLiteral("poll"));
    EXPECT_TRUE(timer->description().endsWith(QStringLiteral("repeats=YES, userInfo=poll>")));
    timer->invalidate();
}

// What the system timer is set to: a non-positive interval is the shortest
// one (0.1 ms, i.e. Qt's shortest, 1 ms), every positive one is kept to the
// millisecond, short ones included.
struct TimerIntervalCase
{
    double seconds;
    std::chrono::milliseconds scheduled;
};

class MWTimerInterval : public ::testing::TestWithParam<TimerIntervalCase>
{
};

TEST_P(MWTimerInterval, SchedulesTheSystemTimer)
{
    const TimerIntervalCase &c = GetParam();
    // Both kinds are checked, because a one-shot and a repeating timer must schedule the same
    // interval.
    for (bool repeats : {false, true}) {
        auto timer = MWTimer::timerWithInterval(c.seconds, repeats, [](MWTimer *) {});
        ASSERT_NE(timer->timer(), nullptr);
        EXPECT_EQ(timer->timer()->intervalAsDuration(), c.scheduled) << c.seconds << " s";
        EXPECT_EQ(timer->interval(), c.seconds) << "the timer keeps the interval it was given";
        timer->invalidate();
    }
}

// 0.0001 s is 0.1 ms and rises to 1 ms; 0.099 s becomes 99 ms; 1e12 s is far beyond what an int of
// milliseconds holds, so it stops at INT_MAX.
INSTANTIATE_TEST_SUITE_P(Table, MWTimerInterval,
    ::testing::Values(TimerIntervalCase {-5.0, std::chrono::milliseconds(1)},
        TimerIntervalCase {0.0, std::chrono::milliseconds(1)},
        TimerIntervalCase {0.0001, std::chrono::milliseconds(1)},
        TimerIntervalCase {0.002, std::chrono::milliseconds(2)},
        TimerIntervalCase {0.01, std::chrono::milliseconds(10)},
        TimerIntervalCase {0.099, std::chrono::milliseconds(99)},
        TimerIntervalCase {0.2, std::chrono::milliseconds(200)},
        TimerIntervalCase {2.5, std::chrono::milliseconds(2500)},
        TimerIntervalCase {3600.0, std::chrono::milliseconds(3600000)},
        TimerIntervalCase {1e12, std::chrono::milliseconds(std::numeric_limits<int>::max())}));

TEST(MWTimer, ANewIntervalTakesEffectOnTheNextRun)
{
    auto timer = MWTimer::timerWithInterval(60.0, true, [](MWTimer *) {});
    // setInterval only stores the value: the system timer keeps 60000 ms until run reschedules it
    // with 30 ms.
    timer->setInterval(0.03);
    EXPECT_EQ(timer->timer()->intervalAsDuration(), std::chrono::milliseconds(60000));
    timer->run();
    EXPECT_EQ(timer->timer()->intervalAsDuration(), std::chrono::milliseconds(30));
    timer->invalidate();
}
