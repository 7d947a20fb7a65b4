#include "PLSysfsPowerSources.h"

#include "PLPowerSourceMapper.h"
#include "PLPowerSupplyMonitor.h"
#include "PLSleepWake.h"

#include <algorithm>
#include <cmath>

namespace {
const QString kSysfsRoot = QStringLiteral("/sys/class/power_supply");
}

PLSysfsPowerSources::PLSysfsPowerSources(
    const QString &root, PLSleepWake *sleepWake, PLConversionVoltages voltages, QObject *parent)
    : PLPowerSources(parent)
    , m_scanner(root)
    , m_voltages(std::move(voltages))
    , m_monitor(new PLPowerSupplyMonitor(root == kSysfsRoot, this))
{
    m_lastReading = readFrom(m_scanner.scan());
    m_lastReported = comparable(m_lastReading);
    connect(m_monitor, &PLPowerSupplyMonitor::recheckRequested, this, &PLSysfsPowerSources::recheck);
    connect(m_monitor, &PLPowerSupplyMonitor::tickRequested, this, &PLSysfsPowerSources::tick);
    connect(m_monitor, &PLPowerSupplyMonitor::changeReported, this, &PLSysfsPowerSources::followChange);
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
    // No charge re-read, so no estimate either.
    return PLPowerSourceMapper::reading(m_scanner.refreshCurrent(), nullptr, &m_voltages);
}

PLPowerSourceReading PLSysfsPowerSources::readFrom(const QList<PLPowerSupplyDevice> &devices)
{
    return PLPowerSourceMapper::reading(devices, &m_estimator, &m_voltages);
}

PLPowerSourceReading PLSysfsPowerSources::comparable(PLPowerSourceReading reading)
{
    // The estimate drifts by seconds with every reading; whole minutes is
    // what anyone sees.
    if (reading.timeRemainingEstimate >= 0)
        reading.timeRemainingEstimate = std::floor(reading.timeRemainingEstimate / 60.0);
    if (reading.timeToFullEstimate >= 0)
        reading.timeToFullEstimate = std::floor(reading.timeToFullEstimate / 60.0);
    return reading;
}

void PLSysfsPowerSources::recheck()
{
    m_ticksSinceScan = 0;
    report(m_scanner.scan());
}

void PLSysfsPowerSources::followChange(const QList<QByteArray> &supplies)
{
    // The moving values of the supplies the last scan read in full; a
    // supply it did not (new, or a battery that was out) needs the scan.
    const bool known = std::all_of(
        supplies.begin(), supplies.end(), [this](const QByteArray &name) { return m_scanner.knows(name); });
    if (!known) {
        recheck();
        return;
    }
    report(m_scanner.refresh());
}

void PLSysfsPowerSources::tick()
{
    // Listing the folder and reading the fixed values every 15 s would cost
    // the hardware wakeups for figures that change once a charge cycle.
    if (++m_ticksSinceScan >= kTicksPerRescan)
        recheck();
    else
        report(m_scanner.refresh());
    Q_EMIT ticked();
}

void PLSysfsPowerSources::report(const QList<PLPowerSupplyDevice> &devices)
{
    m_lastReading = readFrom(devices);
    PLPowerSourceReading reading = comparable(m_lastReading);
    if (reading == m_lastReported)
        return;
    m_lastReported = std::move(reading);
    Q_EMIT powerSourcesChanged();
}

#include "moc_PLSysfsPowerSources.cpp"
