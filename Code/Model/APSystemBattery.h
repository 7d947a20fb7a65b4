#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

// One of the computer's batteries on its own, as the kernel names it
// ("BAT0"), for a computer with more than one. The battery model's own
// values are those of all of them together.
struct APSystemBattery
{
    QString name;
    std::optional<double> chargeLevel; // fraction 0…1
    // Full-charge capacity over design capacity, at most APBattery::kHighestHealth.
    std::optional<double> health;
    bool isCharging = false;
    bool isFullyCharged = false;
    std::optional<qint64> cycles;
    std::optional<qint64> designCapacity, maxCharge, currentCharge; // mAh
    std::optional<qint64> voltage; // mV
    std::optional<qint64> amperage; // mA, negative while it feeds the computer
    std::optional<double> temperatureCelsius;

    // Watts drawn or taken in, when both voltage and current are known.
    std::optional<double> powerUsageWatts() const;

    // From one entry of PLPowerSourceReading::batteries.
    static APSystemBattery fromTable(const QVariantMap &table);
    static QList<APSystemBattery> listFrom(const QList<QVariantMap> &tables);

    bool operator==(const APSystemBattery &) const = default;
};
