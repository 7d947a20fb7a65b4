#include "PLPowerSourcesOnce.h"

#include "PLPowerSourceMapper.h"
#include "PLPowerSupplyScanner.h"

PLPowerSourcesOnce::PLPowerSourcesOnce(const QString &root, QObject *parent)
    : PLPowerSources(parent)
{
    PLPowerSupplyScanner scanner(root);
    const QList<PLPowerSupplyDevice> devices = scanner.scan();
    m_supplyCount = devices.size();
    PLTimeRemainingEstimator estimator;
    m_reading = readingFrom(devices, estimator);
}

PLPowerSourceReading PLPowerSourcesOnce::readingFrom(
    const QList<PLPowerSupplyDevice> &devices, PLTimeRemainingEstimator &estimator)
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
        reading.timeRemainingEstimate = estimator.estimate(sample);
    } else {
        reading.timeRemainingEstimate = PLTimeRemainingUnknown;
    }
    return reading;
}

#include "moc_PLPowerSourcesOnce.cpp"
