#pragma once

#include <QMap>
#include <QString>

// A power_supply folder written by the test, laid out like the kernel's:
// <root>/<supply>/<attribute> files holding one value each. While it lives,
// AMPORA_POWER_SUPPLY_DIR points at it.
class FakePowerSupply
{
public:
    using Attributes = QMap<QString, QString>;

    FakePowerSupply();
    ~FakePowerSupply();
    FakePowerSupply(const FakePowerSupply &) = delete;
    FakePowerSupply &operator=(const FakePowerSupply &) = delete;

    QString root() const { return m_root; }

    // Writes every attribute of a supply, creating its folder.
    void addSupply(const QString &name, const Attributes &attributes);
    void setAttribute(const QString &supply, const QString &attribute, const QString &value);
    void removeAttribute(const QString &supply, const QString &attribute);
    void removeSupply(const QString &name);

    // Ways an attribute file can be there and still give nothing to read.
    enum class Breakage {
        Fifo, // a named pipe: an open that waits for a writer
        DevZero, // a link to /dev/zero: endless zero bytes
        Huge, // a 1 GB file (sparse), all zero bytes
        Dangling, // a link to nowhere
    };
    void breakAttribute(const QString &supply, const QString &attribute, Breakage breakage);

    // A charge-based (µAh) laptop battery, discharging at 57 %.
    static Attributes chargeBattery();
    // An energy-based (µWh only) battery.
    static Attributes energyBattery();
    static Attributes adapter(bool online);

    // Shortcuts for the common case of BAT0 plus an adapter AC.
    void addLaptop(bool adapterOnline = false);
    void setCapacity(int percent); // capacity and charge_now of BAT0
    void setStatus(const QString &status); // "Charging", "Discharging", "Full", "Not charging"
    void setAdapterOnline(bool online); // AC/online

private:
    QString m_root;
    QByteArray m_previousEnvironment;
    bool m_hadEnvironment = false;
};
