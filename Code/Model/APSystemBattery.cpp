/*
 * Turns one battery's property table into an APSystemBattery; listFrom() does this for each table
 * in order. Every integer field is optional and stays empty when its key is missing or its value
 * is not a number. Charge level, health and temperature are derived from those integers, and
 * powerUsageWatts() combines voltage and current later.
 */
#include "APSystemBattery.h"

#include "APBattery.h"
#include "PLPowerSources.h"

#include <algorithm>
#include <cmath>

namespace Keys = PLPowerSourceKeys;

namespace {
// Both tests are needed: the key must be present and its value must convert, so a string such as
// "abc" under the key yields no value rather than 0.
std::optional<qint64> integer(const QVariantMap &table, const QString &key)
{
    bool ok = false;
    const qint64 value = table.value(key).toLongLong(&ok);
    return table.contains(key) && ok ? std::optional(value) : std::nullopt;
}
} // namespace

std::optional<double> APSystemBattery::powerUsageWatts() const
{
    if (!voltage || !amperage)
        return std::nullopt;
    // Both voltage and current are converted from milli-units, and fabs makes drain and charge
    // both positive. For example, 12000 mV and −1500 mA give 12 V × −1.5 A, which is 18 W.
    return std::fabs(double(*voltage) / 1000.0 * double(*amperage) / 1000.0);
}

APSystemBattery APSystemBattery::fromTable(const QVariantMap &table)
{
    APSystemBattery battery;
    battery.name = table.value(Keys::name).toString();
    if (const std::optional<qint64> percent = integer(table, Keys::currentCapacity))
        battery.chargeLevel = std::clamp(double(*percent), 0.0, 100.0) / 100.0;
    battery.isCharging = table.value(Keys::registryIsCharging).toBool();
    battery.isFullyCharged = table.value(Keys::registryFullyCharged).toBool();
    battery.cycles = integer(table, Keys::registryCycleCount);
    battery.designCapacity = integer(table, Keys::registryDesignCapacity);
    battery.maxCharge = integer(table, Keys::registryMaxCapacity);
    battery.currentCharge = integer(table, Keys::registryCurrentCapacity);
    // The same rule as the battery model's: no design capacity, no health.
    if (battery.designCapacity && *battery.designCapacity > 0 && battery.maxCharge && *battery.maxCharge > 0)
        battery.health = std::min(
            APBattery::kHighestHealth, double(*battery.maxCharge) / double(*battery.designCapacity));
    battery.voltage = integer(table, Keys::registryVoltage);
    battery.amperage = integer(table, Keys::registryAmperage);
    if (const std::optional<qint64> hundredths = integer(table, Keys::registryTemperature))
        battery.temperatureCelsius = double(*hundredths) / 100.0;
    return battery;
}

QList<APSystemBattery> APSystemBattery::listFrom(const QList<QVariantMap> &tables)
{
    QList<APSystemBattery> batteries;
    batteries.reserve(tables.size());
    for (const QVariantMap &table : tables)
        batteries.append(fromTable(table));
    return batteries;
}
