#pragma once

#include "PLConversionVoltages.h"
#include "PLPowerSources.h"
#include "PLPowerSupplyScanner.h"
#include "PLTimeRemainingEstimator.h"

class PLPowerSupplyMonitor;
class PLSleepWake;

// The computer's power supply as the kernel shows it under
// /sys/class/power_supply (or $AMPORA_POWER_SUPPLY_DIR). Reports a change
// when a re-read (a kernel event or the periodic one) finds a value that
// differs from the last report.
class PLSysfsPowerSources : public PLPowerSources
{
    Q_OBJECT
public:
    // `sleepWake` may be null (no pausing); kernel events are listened to
    // only for the real sysfs folder.
    // `voltages` turns the energy figures into charge (see PLConversionVoltages).
    PLSysfsPowerSources(const QString &root, PLSleepWake *sleepWake, PLConversionVoltages voltages = {},
        QObject *parent = nullptr);
    ~PLSysfsPowerSources() override;

    // The moving values of the supplies found by the last re-read.
    PLPowerSourceReading read() override;
    // The supplies of the last re-read with only their current (or power
    // and voltage) read afresh. Carries no time-remaining estimate: that
    // needs the charge, which this does not re-read.
    PLPowerSourceReading readRealtime() override;

    // One re-read of everything (supplies that came or went, fixed values);
    // emits powerSourcesChanged when something changed since the last report.
    void recheck();
    // A kernel "change" event of these supplies: their moving values read
    // afresh, or everything where a supply is new to the last scan.
    void followChange(const QList<QByteArray> &supplies);
    // The periodic re-read: only the values that move, with a full re-read
    // every kTicksPerRescan ticks for supplies that change without a word.
    // Emits ticked() after it, change or not.
    void tick();
    static constexpr int kTicksPerRescan = 20;

    PLPowerSourceReading lastReading() override { return m_lastReading; }

    PLPowerSupplyMonitor *monitor() const { return m_monitor; }
    PLTimeRemainingEstimator &estimator() { return m_estimator; }

private:
    PLPowerSourceReading readFrom(const QList<PLPowerSupplyDevice> &devices);
    static PLPowerSourceReading comparable(PLPowerSourceReading reading);
    void report(const QList<PLPowerSupplyDevice> &devices);

    PLPowerSupplyScanner m_scanner;
    PLConversionVoltages m_voltages;
    PLTimeRemainingEstimator m_estimator;
    PLPowerSupplyMonitor *m_monitor = nullptr;
    PLPowerSourceReading m_lastReported;
    PLPowerSourceReading m_lastReading;
    int m_ticksSinceScan = 0;
};
