#include "PLPowerSupplyScanner.h"

#include <QtGlobal>
#include <algorithm>
#include <dirent.h>

namespace {
// Generous bounds: anything beyond them is a broken attribute, not a battery.
constexpr qint64 kMaxCharge = 1'000'000'000; // µAh (1,000 Ah)
constexpr qint64 kMaxEnergy = 10'000'000'000; // µWh (10 kWh)
constexpr qint64 kMaxVoltage = 1'000'000'000; // µV (1,000 V)
constexpr qint64 kMaxCurrent = 100'000'000; // µA (100 A), either direction
constexpr qint64 kMaxPower = 1'000'000'000; // µW (1 kW), either direction
constexpr qint64 kMaxCycles = 1'000'000;
constexpr qint64 kMinTemp = -500, kMaxTemp = 1500; // tenths of °C

PLPowerSupplyDevice::Kind kindOf(const QString &type)
{
    if (type == QLatin1String("Battery"))
        return PLPowerSupplyDevice::Kind::Battery;
    if (type == QLatin1String("UPS"))
        return PLPowerSupplyDevice::Kind::UPS;
    if (type.isEmpty() || type == QLatin1String("Unknown"))
        return PLPowerSupplyDevice::Kind::Other;
    // Mains, USB, USB_C, USB_PD, Wireless, …: something that feeds the computer.
    return PLPowerSupplyDevice::Kind::Adapter;
}
} // namespace

QString PLPowerSupplyScanner::defaultRoot()
{
    const QString custom = qEnvironmentVariable("AMPORA_POWER_SUPPLY_DIR");
    return custom.isEmpty() ? QStringLiteral("/sys/class/power_supply") : custom;
}

PLPowerSupplyScanner::PLPowerSupplyScanner(const QString &root)
    : m_root(root.toLocal8Bit())
{ }

QList<PLPowerSupplyDevice> PLPowerSupplyScanner::scan()
{
    QList<QByteArray> names;
    if (DIR *dir = ::opendir(m_root.constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            names.append(QByteArray(entry->d_name));
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());

    QList<PLPowerSupplyDevice> devices;
    devices.reserve(names.size());
    for (const QByteArray &name : names)
        devices.append(readDevice(name));
    return devices;
}

PLPowerSupplyDevice PLPowerSupplyScanner::readDevice(const QByteArray &name)
{
    const QByteArray folder = m_root + '/' + name;
    PLPowerSupplyDevice d;
    d.name = QString::fromLocal8Bit(name);
    d.kind = kindOf(m_reader.text(folder, "type"));
    d.isDeviceScope = m_reader.text(folder, "scope") == QLatin1String("Device");
    if (d.kind == PLPowerSupplyDevice::Kind::Other || d.isDeviceScope)
        return d;
    if (d.kind == PLPowerSupplyDevice::Kind::Adapter) {
        d.online = m_reader.integer(folder, "online", 0, 16);
        return d;
    }

    auto integer = [&](const char *attribute, qint64 min, qint64 max) {
        return m_reader.integer(folder, attribute, min, max);
    };
    d.present = integer("present", 0, 1);
    if (d.present == 0)
        return d;
    d.status = m_reader.text(folder, "status");
    d.health = m_reader.text(folder, "health");
    d.capacity = integer("capacity", 0, 100);
    d.chargeNow = integer("charge_now", 0, kMaxCharge);
    d.chargeFull = integer("charge_full", 0, kMaxCharge);
    d.chargeFullDesign = integer("charge_full_design", 0, kMaxCharge);
    d.energyNow = integer("energy_now", 0, kMaxEnergy);
    d.energyFull = integer("energy_full", 0, kMaxEnergy);
    d.energyFullDesign = integer("energy_full_design", 0, kMaxEnergy);
    d.currentNow = integer("current_now", -kMaxCurrent, kMaxCurrent);
    d.powerNow = integer("power_now", -kMaxPower, kMaxPower);
    d.voltageNow = integer("voltage_now", 0, kMaxVoltage);
    d.voltageMinDesign = integer("voltage_min_design", 0, kMaxVoltage);
    d.cycleCount = integer("cycle_count", 0, kMaxCycles);
    d.temp = integer("temp", kMinTemp, kMaxTemp);
    d.manufactureYear = integer("manufacture_year", 1980, 2107);
    d.manufactureMonth = integer("manufacture_month", 1, 12);
    d.manufactureDay = integer("manufacture_day", 1, 31);
    return d;
}
