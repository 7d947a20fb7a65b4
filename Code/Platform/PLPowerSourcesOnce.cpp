#include "PLPowerSourcesOnce.h"

#include "PLPowerSourceMapper.h"
#include "PLPowerSupplyScanner.h"

PLPowerSourcesOnce::PLPowerSourcesOnce(const QString &root, PLConversionVoltages voltages, QObject *parent)
    : PLPowerSources(parent)
{
    PLPowerSupplyScanner scanner(root);
    const QList<PLPowerSupplyDevice> devices = scanner.scan();
    m_supplyCount = devices.size();
    PLTimeRemainingEstimator estimator;
    m_reading = readingFrom(devices, estimator, &voltages);
}

PLPowerSourceReading PLPowerSourcesOnce::readingFrom(const QList<PLPowerSupplyDevice> &devices,
    PLTimeRemainingEstimator &estimator, PLConversionVoltages *voltages)
{
    const PLPowerSourceMapper::Result mapped = PLPowerSourceMapper::map(devices, voltages);
    PLPowerSourceReading reading;
    reading.powerSources = mapped.powerSources;
    reading.batteryProperties = mapped.batteryProperties;
    if (mapped.externalPowerKnown)
        reading.externalPower = mapped.externalPower;
    if (!mapped.powerSources.isEmpty()) {
        PLTimeRemainingEstimator::Sample sample;
        sample.externalPower = mapped.externalPower;
        sample.chargeLeft = mapped.chargeLeft;
        sample.hasChargeLeft = mapped.hasChargeLeft;
        sample.dischargeRate = mapped.dischargeRate;
        sample.hasDischargeRate = mapped.hasDischargeRate;
        sample.charging = mapped.charging;
        sample.chargeToFull = mapped.chargeToFull;
        sample.hasChargeToFull = mapped.hasChargeToFull;
        sample.chargeRate = mapped.chargeRate;
        sample.hasChargeRate = mapped.hasChargeRate;
        sample.timeToFullNow = mapped.timeToFullNow;
        reading.timeRemainingEstimate = estimator.estimate(sample);
        reading.timeToFullEstimate = estimator.timeToFull(sample);
    } else {
        reading.timeRemainingEstimate = PLTimeRemainingUnknown;
    }
    return reading;
}
