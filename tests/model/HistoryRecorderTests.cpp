// The recorder over a battery read from a fake power_supply folder, with
// sleep and wake from a fake logind on a private bus. The timer is driven by
// hand and the clock is pinned: nothing waits for a minute to pass.
#include "../platform/SleepWakeFakeLogind.h"
#include "APBattery.h"
#include "APBatteryTickSchedule.h"
#include "APSnapshotRecorder.h"
#include "APSnapshotStore.h"
#include "FakePowerSupply.h"
#include "HistoryStoreFixtures.h"
#include "PLClock.h"
#include "PLSleepWake.h"
#include "PLSysfsPowerSources.h"
#include "PollUntil.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace HistoryFixtures;

namespace {

constexpr double kLaunch = 1718200000.0; // a June afternoon

class HistoryRecorder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        logind = std::make_unique<SleepWakeFakeLogind>(bus.address());
        ASSERT_TRUE(logind->isRegistered());
        sleepWake = PLSleepWake::watchingBus(bus.address());
        ASSERT_EVENTUALLY_TRUE(sleepWake->holdsInhibitor(), 30000);
        store = makeStore(QStringLiteral("recorder"));
        PLClock::setFixedNow(kLaunch);
    }
    void TearDown() override
    {
        recorder.reset();
        battery.reset();
        PLClock::setFixedNow(std::nullopt);
    }

    void makeRecorder()
    {
        battery = std::make_unique<APBattery>(
            std::make_unique<PLSysfsPowerSources>(power.root(), sleepWake.get()));
        recorder = std::make_unique<APSnapshotRecorder>(battery.get(), store.get(), sleepWake.get());
    }
    // A minute of the battery's 15 s re-reads.
    void fireTimer()
    {
        ASSERT_NE(recorder->timer(), nullptr);
        for (int i = 0; i < 4; ++i)
            tick();
    }
    void tick()
    {
        PLClock::advance(15);
        static_cast<PLSysfsPowerSources *>(battery->powerSources())->tick();
    }
    std::vector<double> recordedDates()
    {
        store->waitForPendingSaves();
        std::vector<double> dates;
        for (const APSnapshot &s : store->find(APSnapshotPredicate::dateRange(0.0, 1e10)))
            dates.push_back(s.date);
        return dates;
    }
    void sleepAndWake(double sleepSeconds)
    {
        logind->sendPrepareForSleep(true);
        ASSERT_EVENTUALLY_TRUE(recorder->timer() == nullptr, 30000);
        EXPECT_FALSE(recorder->holdsProcessActivity());
        PLClock::advance(sleepSeconds);
        logind->sendPrepareForSleep(false);
        ASSERT_EVENTUALLY_TRUE(recorder->timer() != nullptr, 30000);
    }

    PrivateBus bus;
    std::unique_ptr<SleepWakeFakeLogind> logind;
    std::unique_ptr<PLSleepWake> sleepWake;
    std::unique_ptr<APSnapshotStore> store;
    FakePowerSupply power;
    std::unique_ptr<APBattery> battery;
    std::unique_ptr<APSnapshotRecorder> recorder;
};

TEST_F(HistoryRecorder, RecordsAtStartThenEveryMinuteCopyingTheModel)
{
    power.addLaptop(false);
    makeRecorder();
    recorder->start();
    ASSERT_NE(recorder->timer(), nullptr);
    EXPECT_EQ(recorder->timer()->interval(), 60.0);
    EXPECT_TRUE(recorder->holdsProcessActivity());
    EXPECT_EQ(recordedDates(), (std::vector<double> {kLaunch}));

    // On the re-read's own wakeup, every fourth one.
    for (int i = 0; i < 3; ++i)
        tick();
    EXPECT_EQ(recordedDates(), (std::vector<double> {kLaunch}));
    tick();
    fireTimer();
    EXPECT_EQ(recordedDates(), (std::vector<double> {kLaunch, kLaunch + 60, kLaunch + 120}));

    store->waitForPendingSaves();
    const APSnapshot s = store->find(APSnapshotPredicate::dateRange(0.0, 1e10)).front();
    EXPECT_EQ(s.chargeLevel, battery->chargeLevel() * 100.0);
    EXPECT_EQ(s.currentCharge, battery->currentCharge());
    EXPECT_EQ(s.maxCharge, battery->maxCharge());
    EXPECT_EQ(s.maxCapacity, battery->maxCapacity());
    EXPECT_EQ(s.cycles, battery->cycles());
    EXPECT_EQ(s.isCharging, battery->isCharging());
    EXPECT_EQ(s.isConnectedToPowerSource, false);
    EXPECT_EQ(s.isFullyCharged, battery->isFullyCharged());
    EXPECT_EQ(s.powerUsageWatts, battery->powerUsageWatts());
    EXPECT_EQ(s.temperature, battery->temperatureCelsius());
    EXPECT_EQ(s.timeRemainingEstimate, battery->timeRemainingEstimate());

    // A full battery is exactly 100; a model without a health text stores "".
    power.setCapacity(100);
    power.setAdapterOnline(true);
    power.setStatus(QStringLiteral("Full"));
    for (int i = 0; i < 3; ++i)
        tick();
    battery->setOsxHealth(QString());
    tick();
    store->waitForPendingSaves();
    const APSnapshot last = store->find(APSnapshotPredicate::dateRange(0.0, 1e10)).back();
    EXPECT_EQ(last.chargeLevel, 100.0);
    EXPECT_FALSE(last.osxHealth.isNull());
    EXPECT_EQ(last.osxHealth, QStringLiteral(""));
}

TEST_F(HistoryRecorder, SleepStopsTheRecordingAndWakeRestartsItAtOnce)
{
    power.addLaptop(false);
    makeRecorder();
    recorder->start();
    fireTimer();
    sleepAndWake(3600);
    EXPECT_TRUE(recorder->holdsProcessActivity());
    fireTimer();
    // Nothing inside the sleep; the wake's own snapshot comes at once.
    EXPECT_EQ(recordedDates(), (std::vector<double> {kLaunch, kLaunch + 60, kLaunch + 3660, kLaunch + 3720}));
    // The lock went back to logind only after the recorder had stopped, and
    // was taken again on wake.
    ASSERT_EVENTUALLY_EQ(logind->heldInhibitors(), 1, 30000);
}

// A battery that gives no charge figure is recorded without a level: a 0 %
// would draw a false empty battery into the history.
TEST_F(HistoryRecorder, AnUnknownLevelIsStoredAsMissingNotAsZero)
{
    power.addLaptop(false);
    for (const char *attribute : {"capacity", "charge_full", "charge_full_design"})
        power.removeAttribute(QStringLiteral("BAT0"), QLatin1String(attribute));
    makeRecorder();
    recorder->start();
    store->waitForPendingSaves();
    const std::vector<APSnapshot> found = store->find(APSnapshotPredicate::dateRange(0.0, 1e10));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_FALSE(found.front().chargeLevel.has_value());
    EXPECT_EQ(found.front().currentCharge, 2565u);
}

TEST_F(HistoryRecorder, TwoWakesLeaveOneTimer)
{
    power.addLaptop(false);
    makeRecorder();
    recorder->start();
    sleepWake->simulateWake();
    sleepWake->simulateWake();
    EXPECT_TRUE(recorder->holdsProcessActivity());
    EXPECT_EQ(recordedDates().size(), 3u);
    // One schedule left: a minute of re-reads records once, not three times.
    fireTimer();
    EXPECT_EQ(recordedDates().size(), 4u);
}

TEST_F(HistoryRecorder, NoBatteryMeansNoRecords)
{
    power.addSupply(QStringLiteral("AC"), FakePowerSupply::adapter(true));
    makeRecorder();
    recorder->start();
    EXPECT_EQ(recorder->timer(), nullptr);
    EXPECT_FALSE(recorder->holdsProcessActivity());
    recorder->takeSnapshot();
    QSignalSpy woke(sleepWake.get(), &PLSleepWake::didWake);
    logind->sendPrepareForSleep(true);
    logind->sendPrepareForSleep(false);
    ASSERT_EVENTUALLY_EQ(woke.size(), 1, 30000);
    EXPECT_EQ(recorder->timer(), nullptr);
    EXPECT_TRUE(recordedDates().empty());
}

// A computer whose battery the kernel shows only a while after the start
// (a slow driver, a battery pack slid in): recording begins with it, and
// ends when it goes, to begin again when it is back.
TEST_F(HistoryRecorder, FollowsTheBatteryThatComesAndGoes)
{
    power.addSupply(QStringLiteral("AC"), FakePowerSupply::adapter(true));
    makeRecorder();
    recorder->start();
    EXPECT_EQ(recorder->timer(), nullptr);
    tick();
    tick();
    EXPECT_TRUE(recordedDates().empty());

    // A minute after the start the battery shows up; the kernel's report
    // re-reads the folder.
    power.removeSupply(QStringLiteral("AC"));
    power.addLaptop(true);
    PLClock::advance(30);
    static_cast<PLSysfsPowerSources *>(battery->powerSources())->recheck();
    ASSERT_TRUE(battery->hasBatteryInstalled());
    ASSERT_NE(recorder->timer(), nullptr);
    EXPECT_TRUE(recorder->holdsProcessActivity());
    fireTimer();
    fireTimer();
    EXPECT_EQ(recordedDates(), (std::vector<double> {kLaunch + 60, kLaunch + 120, kLaunch + 180}));

    power.removeSupply(QStringLiteral("BAT0"));
    static_cast<PLSysfsPowerSources *>(battery->powerSources())->recheck();
    tick();
    EXPECT_EQ(recorder->timer(), nullptr);
    EXPECT_FALSE(recorder->holdsProcessActivity());
    for (int i = 0; i < 8; ++i)
        tick();
    EXPECT_EQ(recordedDates().size(), 3u);

    power.addLaptop(true);
    static_cast<PLSysfsPowerSources *>(battery->powerSources())->recheck();
    EXPECT_NE(recorder->timer(), nullptr);
    EXPECT_EQ(recordedDates().size(), 4u);
}

// Asleep, a battery that comes does not start the recording: the wake does.
TEST_F(HistoryRecorder, ABatteryThatComesDuringSleepWaitsForTheWake)
{
    power.addSupply(QStringLiteral("AC"), FakePowerSupply::adapter(true));
    makeRecorder();
    recorder->start();
    sleepWake->simulateSleep();
    power.addLaptop(true);
    static_cast<PLSysfsPowerSources *>(battery->powerSources())->recheck();
    EXPECT_EQ(recorder->timer(), nullptr);
    EXPECT_TRUE(recordedDates().empty());
    sleepWake->simulateWake();
    EXPECT_NE(recorder->timer(), nullptr);
    EXPECT_EQ(recordedDates().size(), 1u);
}

} // namespace
