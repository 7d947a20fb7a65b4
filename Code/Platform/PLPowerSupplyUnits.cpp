/*
 * Converts the kernel's micro-units and tenths into the milli-units and packed date the battery
 * model reads, rounding to the nearest unit.
 */
#include "PLPowerSupplyUnits.h"

#include <cmath>

namespace PLPowerSupplyUnits {

qint64 microToMilli(qint64 micro)
{
    return std::llround(double(micro) / 1000.0);
}

qint64 tenthsToHundredths(qint64 tenths)
{
    return tenths * 10;
}

std::optional<qint64> energyToCharge(qint64 microWattHours, qint64 microVolts)
{
    if (microVolts <= 0)
        return std::nullopt;
    // Example: 50,000,000 µWh at 12,000,000 µV gives 50e6 / 12e6 × 1000 ≈ 4,167 mAh.
    return std::llround(double(microWattHours) / double(microVolts) * 1000.0);
}

std::optional<qint64> powerToCurrent(qint64 microWatts, qint64 microVolts)
{
    return energyToCharge(microWatts, microVolts);
}

std::optional<quint64> packedDate(qint64 year, qint64 month, qint64 day)
{
    if (year < 1980 || year > 1980 + 127 || month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    // Example: 2021-03-15 packs as 41<<9 | 3<<5 | 15 = 21,103.
    return (quint64(year - 1980) << 9) | (quint64(month) << 5) | quint64(day);
}

} // namespace PLPowerSupplyUnits
