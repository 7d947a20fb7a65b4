#pragma once

#include <QtGlobal>
#include <optional>

// Conversions from the kernel's units into the ones the battery model reads.
namespace PLPowerSupplyUnits {
// µAh → mAh, µV → mV, µA → mA: to the nearest whole unit.
qint64 microToMilli(qint64 micro);
// Tenths of °C → hundredths of °C.
qint64 tenthsToHundredths(qint64 tenths);
// µWh at the given µV → mAh (energy ÷ voltage); none without a voltage.
std::optional<qint64> energyToCharge(qint64 microWattHours, qint64 microVolts);
// µW at the given µV → mA.
std::optional<qint64> powerToCurrent(qint64 microWatts, qint64 microVolts);
// Year, month, day → the smart-battery date: day in bits 0–4, month in
// 5–8, years since 1980 from bit 9. None for a date that cannot be packed.
std::optional<quint64> packedDate(qint64 year, qint64 month, qint64 day);
} // namespace PLPowerSupplyUnits
