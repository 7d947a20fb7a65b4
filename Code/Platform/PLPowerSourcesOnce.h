#pragma once

#include "PLConversionVoltages.h"
#include "PLPowerSources.h"

// One look at a power_supply folder, kept: every read() answers the same
// reading. For print-and-exit commands, which must show one consistent
// moment and never listen for kernel events or sleep.
class PLPowerSourcesOnce : public PLPowerSources
{
    Q_OBJECT
public:
    // `voltages` turns the energy figures into charge (see PLConversionVoltages).
    explicit PLPowerSourcesOnce(
        const QString &root, PLConversionVoltages voltages = {}, QObject *parent = nullptr);

    PLPowerSourceReading read() override { return m_reading; }
    // How many supplies (adapters included) the folder held.
    qsizetype supplyCount() const { return m_supplyCount; }

private:
    PLPowerSourceReading m_reading;
    qsizetype m_supplyCount = 0;
};
