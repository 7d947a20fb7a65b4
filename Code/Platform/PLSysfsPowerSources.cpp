#include "PLSysfsPowerSources.h"

#include "PLPowerSourceMapper.h"
#include "PLPowerSupplyMonitor.h"
#include "PLSleepWake.h"

#include <cmath>

namespace {
const QString kSysfsRoot = QStringLiteral("/sys/class/power_supply");
}

PLSysfsPowerSources::PLSysfsPowerSources(QObject *parent)
    : PLSysfsPowerSources(PLPowerSupplyScanner::defaultRoot(), PLSleepWake::shared(), parent)
{ }

PLSysfsPowerSources::PLSysfsPowerSources(const QString &root, PLSleepWake *sleepWake, QObject *parent)
    : PLPowerSources(parent)
    , m_scanner(root)
    , m_monitor(new PLPowerSupplyMonitor(root == kSysfsRoot, this))
{
    m_lastReported = comparable(readFrom(m_scanner.scan()));
    connect(m_monitor, &PLPowerSupplyMonitor::recheckRequested, this, &PLSysfsPowerSources::recheck);
    if (root != kSysfsRoot)
        m_monitor->watchFolder(root);
    if (sleepWake) {
        connect(sleepWake, &PLSleepWake::willSleep, this, [this] { m_monitor->pause(); });
        connect(sleepWake, &PLSleepWake::didWake, this, [this] {
            m_estimator.restart();
            m_monitor->resume();
            recheck();
        });
    }
}

PLSysfsPowerSources::~PLSysfsPowerSources() = default;

PLPowerSourceReading PLSysfsPowerSources::read()
{
    return readFrom(m_scanner.refresh());
}

PLPowerSourceReading PLSysfsPowerSources::readRealtime()
{
    const PLPowerSourceMapper::Result mapped = PLPowerSourceMapper::map(m_scanner.refreshCurrent());
    PLPowerSourceReading reading;
    reading.powerSources = mapped.powerSources;
    reading.batteryProperties = mapped.batteryProperties;
    reading.timeRemainingEstimate = PLTimeRemainingEstimator::kUnknown;
    return reading;
}

PLPowerSourceReading PLSysfsPowerSources::readFrom(const QList<PLPowerSupplyDevice> &devices)
{
    const PLPowerSourceMapper::Result mapped = PLPowerSourceMapper::map(devices);
    PLPowerSourceReading reading;
    reading.powerSources = mapped.powerSources;
    reading.batteryProperties = mapped.batteryProperties;
    if (!mapped.powerSources.isEmpty()) {
        PLTimeRemainingEstimator::Sample sample;
        sample.externalPower = mapped.externalPower;
        sample.chargeLeft = mapped.chargeLeft;
        sample.hasChargeLeft = mapped.hasChargeLeft;
        sample.dischargeRate = mapped.dischargeRate;
        sample.hasDischargeRate = mapped.hasDischargeRate;
        reading.timeRemainingEstimate = m_estimator.estimate(sample);
    } else {
        reading.timeRemainingEstimate = PLTimeRemainingEstimator::kUnknown;
    }
    return reading;
}

PLPowerSourceReading PLSysfsPowerSources::comparable(PLPowerSourceReading reading)
{
    // The estimate drifts by seconds with every reading; whole minutes is
    // what anyone sees.
    if (reading.timeRemainingEstimate >= 0)
        reading.timeRemainingEstimate = std::floor(reading.timeRemainingEstimate / 60.0);
    return reading;
}

void PLSysfsPowerSources::recheck()
{
    PLPowerSourceReading reading = comparable(readFrom(m_scanner.scan()));
    if (reading == m_lastReported)
        return;
    m_lastReported = std::move(reading);
    Q_EMIT powerSourcesChanged();
}
