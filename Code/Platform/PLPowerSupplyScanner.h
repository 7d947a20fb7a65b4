#pragma once

#include "PLPowerSupplyDevice.h"
#include "PLSysfsAttributeReader.h"

#include <QList>
#include <vector>

// Lists the supplies of a power_supply folder and reads the attributes the
// program uses, with their plausible ranges.
//
// scan() lists the folder and reads everything. refresh() re-reads only the
// values that move (charge, current, voltage, status, …) of the supplies
// the last scan found, skipping the files that were not there: the realtime
// current is read every second and must stay cheap. Supplies that come and
// go, and the fixed values, are picked up by the next scan.
class PLPowerSupplyScanner
{
public:
    // /sys/class/power_supply, or $AMPORA_POWER_SUPPLY_DIR when set.
    static QString defaultRoot();

    explicit PLPowerSupplyScanner(const QString &root = defaultRoot());

    QString root() const { return QString::fromLocal8Bit(m_root); }
    // Every supply, sorted by name.
    QList<PLPowerSupplyDevice> scan();
    // The supplies of the last scan with their moving values read afresh
    // (a scan when there was none).
    QList<PLPowerSupplyDevice> refresh();
    // The supplies of the last scan with only the current read afresh: the
    // current itself, or the power and voltage where the battery reports
    // no current (a scan when there was none). One file a battery, mostly.
    QList<PLPowerSupplyDevice> refreshCurrent();

    const PLSysfsAttributeReader &reader() const { return m_reader; }
    // Whether the last scan read this supply (a folder name) in full, so
    // that refresh() follows its values: false for a supply it did not
    // find, and for a battery that was not in its bay then.
    bool knows(const QByteArray &name) const;

    struct Attribute;

private:
    struct Entry
    {
        QByteArray folder;
        PLPowerSupplyDevice device;
        std::vector<const Attribute *> moving; // the moving attributes that exist
        bool hasStatus = false;
    };

    Entry readEntry(const QByteArray &name);
    void readMoving(Entry &entry);
    void readCurrent(Entry &entry);

    QByteArray m_root;
    PLSysfsAttributeReader m_reader;
    std::vector<Entry> m_entries;
    bool m_scanned = false;
};
