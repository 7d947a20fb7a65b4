#pragma once

#include "PLPowerSources.h"

// The computer's power supply as the kernel shows it under
// /sys/class/power_supply (or $AMPORA_POWER_SUPPLY_DIR).
class PLSysfsPowerSources : public PLPowerSources
{
    Q_OBJECT
public:
    explicit PLSysfsPowerSources(QObject *parent = nullptr);
    ~PLSysfsPowerSources() override;

    PLPowerSourceReading read() override;
};
