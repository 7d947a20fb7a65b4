/*
 * Records battery snapshots into the store while started and a battery is present. start() creates
 * an APBatteryTickSchedule that calls takeSnapshot every m_snapshotInterval, and it holds a
 * process activity; stop() releases both. m_wanted remembers that recording was asked for, so
 * followBattery can start or stop the schedule as a battery appears or goes. Sleep stops recording
 * and clears m_wanted, and wake starts it again.
 */
#include "APSnapshotRecorder.h"

#include "APBattery.h"
#include "APBatteryTickSchedule.h"
#include "APSnapshotStore.h"
#include "PLClock.h"
#include "PLSharedInstance.h"
#include "PLSleepWake.h"

APSnapshotRecorder *APSnapshotRecorder::sharedInstance()
{
    return PLSharedInstance<APSnapshotRecorder>::current();
}

APSnapshotRecorder::APSnapshotRecorder(
    APBattery *battery, APSnapshotStore *store, PLSleepWake *sleepWake, QObject *parent)
    : QObject(parent)
    , m_battery(battery)
    , m_store(store)
{
    // Sleep and wake are followed even without a battery model, so a wake still calls start().
    addSleepWakeNotificationObservers(sleepWake);
    // Without a battery model nothing follows battery changes, and start() always returns before
    // creating a schedule.
    if (!m_battery)
        return;
    // A battery that comes is reported with its first reading; one that
    // goes is seen by the next periodic re-read.
    connect(m_battery, &APBattery::valuesDidChange, this, &APSnapshotRecorder::followBattery);
    connect(m_battery, &APBattery::didTick, this, &APSnapshotRecorder::followBattery);
}

APSnapshotRecorder::~APSnapshotRecorder()
{
    stop();
}

void APSnapshotRecorder::addSleepWakeNotificationObservers(PLSleepWake *sleepWake)
{
    if (!sleepWake)
        return;
    connect(sleepWake, &PLSleepWake::willSleep, this, &APSnapshotRecorder::computerWillSleep);
    connect(sleepWake, &PLSleepWake::didWake, this, &APSnapshotRecorder::computerDidWake);
}

void APSnapshotRecorder::followBattery()
{
    // Before the first start, or while asleep, battery changes start nothing.
    if (!m_wanted)
        return;
    const bool hasBattery = m_battery->hasBatteryInstalled();
    // The existence of a timer is the recording state, so repeated ticks with an unchanged battery
    // leave the schedule alone.
    if (hasBattery && !m_timer)
        start();
    else if (!hasBattery && m_timer)
        stop();
}

void APSnapshotRecorder::start()
{
    // This releases any previous schedule and activity, so a second start does not stack them.
    stop();
    // Set before the battery check, so followBattery can begin recording later when a battery
    // appears.
    m_wanted = true;
    if (!m_battery || !m_battery->hasBatteryInstalled())
        return;
    disableAppNap();
    m_timer
        = std::make_unique<APBatteryTickSchedule>(m_battery, m_snapshotInterval, [this] { takeSnapshot(); });
    // One snapshot right away, so each start and wake records without waiting a whole interval.
    takeSnapshot();
}

void APSnapshotRecorder::stop()
{
    enableAppNap();
    m_timer.reset();
}

void APSnapshotRecorder::takeSnapshot()
{
    if (!m_battery || !m_store || !m_battery->hasBatteryInstalled())
        return;
    APSnapshot snapshot = m_store->create();
    snapshot.currentCharge = m_battery->currentCharge();
    snapshot.cycles = m_battery->cycles();
    snapshot.isCharging = m_battery->isCharging();
    snapshot.isConnectedToPowerSource = m_battery->isConnectedToPowerSource();
    snapshot.isFullyCharged = m_battery->isFullyCharged();
    snapshot.maxCapacity = m_battery->maxCapacity();
    snapshot.maxCharge = m_battery->maxCharge();
    const QString health = m_battery->osxHealth();
    // A null health string is stored as '' rather than NULL, because the store binds NULL only for
    // null strings.
    snapshot.osxHealth = health.isNull() ? QStringLiteral("") : health;
    snapshot.powerUsageWatts = m_battery->powerUsageWatts();
    snapshot.temperature = m_battery->temperatureCelsius();
    snapshot.timeRemainingEstimate = m_battery->timeRemainingEstimate();
    snapshot.date = PLClock::nowSeconds();
    // An unknown level stays missing rather than becoming a 0 % in the history.
    if (m_battery->hasChargeLevel())
        snapshot.chargeLevel = m_battery->chargeLevel() * 100.0;
    // save() only queues the snapshot on the store's writer, which writes queued snapshots in one
    // transaction. chargeLevel was scaled by 100 above, so a reading of 0.42 is stored as 42, the
    // scale the predicates compare with 100.
    m_store->save(snapshot);
}

void APSnapshotRecorder::computerWillSleep()
{
    stop();
    // Cleared after stopping, so battery changes during sleep cannot restart the schedule.
    m_wanted = false;
}

void APSnapshotRecorder::computerDidWake()
{
    // start() sets m_wanted again and takes a snapshot at once if a battery is installed.
    start();
}

void APSnapshotRecorder::disableAppNap()
{
    m_processActivity = PLProcessActivity::beginActivity(
        PLProcessActivity::activityBackground, QStringLiteral("Recording Ampora Snapshots"));
}

void APSnapshotRecorder::enableAppNap()
{
    // Does nothing when no activity is held, so stop() can run from the destructor and before
    // every start.
    if (m_processActivity)
        PLProcessActivity::endActivity(std::move(m_processActivity));
    m_processActivity.reset();
}

#include "moc_APSnapshotRecorder.cpp"
