// The sleep watcher against a fake logind on a private bus.
#include "LogCapture.h"
#include "PLSleepWake.h"
#include "PollUntil.h"
#include "SleepWakeFakeLogind.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class SleepWake : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        logind = std::make_unique<SleepWakeFakeLogind>(bus.address());
        ASSERT_TRUE(logind->isRegistered());
    }

    PrivateBus bus;
    std::unique_ptr<SleepWakeFakeLogind> logind;
};

TEST_F(SleepWake, HoldsADelayLockWhileAwakeAndReleasesItOnlyAfterTheSleepHandlersRan)
{
    std::unique_ptr<PLSleepWake> sleepWake = PLSleepWake::watchingBus(bus.address());
    ASSERT_TRUE(sleepWake->isWatchingLogind());
    ASSERT_EVENTUALLY_TRUE(sleepWake->holdsInhibitor(), 30000);
    EXPECT_EQ(logind->lastInhibitArguments().value(0), QStringLiteral("sleep"));
    EXPECT_EQ(logind->lastInhibitArguments().value(1), QStringLiteral("Ampora"));
    EXPECT_EQ(logind->lastInhibitArguments().value(3), QStringLiteral("delay"));
    EXPECT_EQ(logind->heldInhibitors(), 1);

    int lockHeldDuringSleepHandler = -1;
    QObject context;
    QObject::connect(sleepWake.get(), &PLSleepWake::willSleep, &context,
        [&] { lockHeldDuringSleepHandler = logind->heldInhibitors(); });
    QSignalSpy willSleep(sleepWake.get(), &PLSleepWake::willSleep);
    QSignalSpy didWake(sleepWake.get(), &PLSleepWake::didWake);

    logind->sendPrepareForSleep(true);
    ASSERT_EVENTUALLY_EQ(willSleep.size(), 1, 30000);
    EXPECT_EQ(lockHeldDuringSleepHandler, 1);
    EXPECT_FALSE(sleepWake->holdsInhibitor());
    ASSERT_EVENTUALLY_EQ(logind->heldInhibitors(), 0, 30000);

    logind->sendPrepareForSleep(false);
    ASSERT_EVENTUALLY_EQ(didWake.size(), 1, 30000);
    ASSERT_EVENTUALLY_TRUE(sleepWake->holdsInhibitor(), 30000);
    EXPECT_EQ(logind->heldInhibitors(), 1);
    EXPECT_EQ(logind->inhibitCalls(), 2);
    EXPECT_EQ(willSleep.size(), 1);

    // Dropping the watcher lets go of the lock.
    sleepWake.reset();
    ASSERT_EVENTUALLY_EQ(logind->heldInhibitors(), 0, 30000);
}

// logind restarted (an update, a crash): the old lock died with it, so a new
// one is asked for; one that went away during a sleep never reports the wake,
// so the next one to start means the machine is awake again.
TEST_F(SleepWake, ARestartedLogindGetsANewLockAndEndsASleepItNeverWokeFrom)
{
    std::unique_ptr<PLSleepWake> sleepWake = PLSleepWake::watchingBus(bus.address());
    ASSERT_EVENTUALLY_TRUE(sleepWake->holdsInhibitor(), 30000);
    QSignalSpy willSleep(sleepWake.get(), &PLSleepWake::willSleep);
    QSignalSpy didWake(sleepWake.get(), &PLSleepWake::didWake);

    logind.reset();
    logind = std::make_unique<SleepWakeFakeLogind>(bus.address());
    ASSERT_TRUE(logind->isRegistered());
    // Our old lock stays valid on our side until we hear of the restart.
    ASSERT_EVENTUALLY_TRUE(logind->heldInhibitors() == 1 && sleepWake->holdsInhibitor(), 30000);
    EXPECT_EQ(didWake.size(), 0) << "a restart while awake is no wake";

    logind->sendPrepareForSleep(true);
    ASSERT_EVENTUALLY_EQ(willSleep.size(), 1, 30000);
    ASSERT_EVENTUALLY_EQ(logind->heldInhibitors(), 0, 30000);

    logind.reset();
    logind = std::make_unique<SleepWakeFakeLogind>(bus.address());
    ASSERT_TRUE(logind->isRegistered());
    ASSERT_EVENTUALLY_EQ(didWake.size(), 1, 30000);
    ASSERT_EVENTUALLY_TRUE(logind->heldInhibitors() == 1 && sleepWake->holdsInhibitor(), 30000);
    EXPECT_EQ(logind->inhibitCalls(), 1);
}

TEST_F(SleepWake, WithoutLogindOrBusTheAppRunsOnWithOneLogLine)
{
    logind.reset(); // the bus is there, logind is not
    {
        LogCapture log;
        std::unique_ptr<PLSleepWake> sleepWake = PLSleepWake::watchingBus(bus.address());
        ASSERT_EVENTUALLY_EQ(log.count(QStringLiteral("logind is not available")), 1, 30000);
        EXPECT_FALSE(sleepWake->holdsInhibitor());
        // Reports driven by hand still reach the listeners.
        QSignalSpy didWake(sleepWake.get(), &PLSleepWake::didWake);
        sleepWake->simulateWake();
        EXPECT_EQ(didWake.size(), 1);
    }
    {
        LogCapture log;
        std::unique_ptr<PLSleepWake> sleepWake
            = PLSleepWake::watchingBus(QStringLiteral("unix:path=/nonexistent/ampora-test-bus"));
        EXPECT_FALSE(sleepWake->isWatchingLogind());
        EXPECT_EQ(log.count(QStringLiteral("No system bus")), 1);
    }
}

} // namespace
