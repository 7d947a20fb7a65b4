#pragma once

#include "PLPowerSupplyDevice.h"
#include "PLSysfsAttributeReader.h"

#include <QList>

// Lists the supplies of a power_supply folder and reads the attributes the
// program uses, with their plausible ranges.
class PLPowerSupplyScanner
{
public:
    // /sys/class/power_supply, or $AMPORA_POWER_SUPPLY_DIR when set.
    static QString defaultRoot();

    explicit PLPowerSupplyScanner(const QString &root = defaultRoot());

    QString root() const { return QString::fromLocal8Bit(m_root); }
    // Every supply, sorted by name.
    QList<PLPowerSupplyDevice> scan();

    const PLSysfsAttributeReader &reader() const { return m_reader; }

private:
    PLPowerSupplyDevice readDevice(const QByteArray &name);

    QByteArray m_root;
    PLSysfsAttributeReader m_reader;
};
