#pragma once

#include <QString>
#include <optional>

// One entry of the power_supply class as read from its folder, in the
// kernel's own units (µAh, µWh, µV, µA, µW, tenths of °C). Attributes that
// are missing or unusable are empty.
struct PLPowerSupplyDevice
{
    enum class Kind { Battery, UPS, Adapter, Other };

    QString name; // the folder name, "BAT0"
    Kind kind = Kind::Other;
    bool isDeviceScope = false; // a mouse or headset, not the computer's own
    std::optional<qint64> present;
    std::optional<qint64> online; // adapters
    QString status; // "Charging", "Discharging", "Full", "Not charging", "Unknown"
    QString health; // "Good", "Overheat", …
    QString technology; // "Li-ion", "Li-poly", "LiFe", "NiMH", …
    QString modelName, manufacturer; // as the firmware names them; may be empty
    std::optional<qint64> capacity; // percent
    std::optional<qint64> chargeNow, chargeFull, chargeFullDesign;
    std::optional<qint64> energyNow, energyFull, energyFullDesign;
    std::optional<qint64> currentNow, powerNow;
    std::optional<qint64> voltageNow, voltageMinDesign;
    std::optional<qint64> cycleCount;
    std::optional<qint64> temp;
    std::optional<qint64> manufactureYear, manufactureMonth, manufactureDay;
    // The charge at which charging stops (percent), where the firmware has a limit.
    std::optional<qint64> chargeControlEndThreshold;
    // The charge below which charging starts again, where the firmware has one.
    std::optional<qint64> chargeControlStartThreshold;
    // The selected word of charge_behaviour ("auto", "inhibit-charge",
    // "force-discharge"); empty when absent or unreadable.
    QString chargeBehaviour;
    std::optional<qint64> timeToFullNow; // seconds, the driver's own figure

    bool operator==(const PLPowerSupplyDevice &) const = default;
};
