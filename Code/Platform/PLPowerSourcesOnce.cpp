/*
 * Makes one scan of the power_supply folder when constructed, counts its supplies and maps them
 * into one reading kept for every read().
 */
#include "PLPowerSourcesOnce.h"

#include "PLPowerSourceMapper.h"
#include "PLPowerSupplyScanner.h"
#include "PLTimeRemainingEstimator.h"

PLPowerSourcesOnce::PLPowerSourcesOnce(const QString &root, PLConversionVoltages voltages, QObject *parent)
    : PLPowerSources(parent)
{
    PLPowerSupplyScanner scanner(root);
    const QList<PLPowerSupplyDevice> devices = scanner.scan();
    m_supplyCount = devices.size();
    PLTimeRemainingEstimator estimator;
    m_reading = PLPowerSourceMapper::reading(devices, &estimator, &voltages);
}

#include "moc_PLPowerSourcesOnce.cpp"
