#pragma once

#include "PLPowerSupplyDevice.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>

// The one voltage per battery at which its energy figures (µWh) become
// charge (µAh): the design voltage its driver gives; else the highest
// voltage it has been seen at while full, remembered across runs; else the
// nominal voltage of its cells. Never the voltage of the moment, which sags
// as the battery empties and would make every charge figure drift with it.
class PLConversionVoltages
{
public:
    // Keeps a battery's new highest full voltage (µV) for the next run.
    using Keep = std::function<void(const QString &battery, qint64 microVolts)>;

    PLConversionVoltages() = default;
    // `fullVoltages`: what earlier runs kept, battery name → µV.
    PLConversionVoltages(QHash<QString, qint64> fullVoltages, Keep keep);

    // The battery's voltage, after learning from this reading of it.
    std::optional<qint64> voltageFor(const PLPowerSupplyDevice &device);
    // Its cells' nominal voltage in series: the cell count is the least
    // that its present voltage fits into, taken once per battery.
    static std::optional<qint64> nominalVoltage(const PLPowerSupplyDevice &device);

    const QHash<QString, qint64> &fullVoltages() const { return m_fullVoltages; }

private:
    QHash<QString, qint64> m_fullVoltages;
    QHash<QString, qint64> m_nominalVoltages;
    Keep m_keep;
};
