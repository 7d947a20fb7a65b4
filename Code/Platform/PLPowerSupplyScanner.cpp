/*
 * Reads a power_supply folder through PLSysfsAttributeReader. scan lists and sorts the folder,
 * builds one Entry per supply with the moving attributes it has, and hands the reader the folders
 * found. refresh and refreshCurrent walk only those stored entries, so supplies that appear or
 * vanish are seen only at the next scan. Adapters read only online. A battery or UPS reads the
 * whole table unless its bay is empty. Other kinds and device-scope supplies read nothing beyond
 * type and scope.
 */
#include "PLPowerSupplyScanner.h"

#include <QtGlobal>
#include <algorithm>
#include <dirent.h>

using Kind = PLPowerSupplyDevice::Kind;

// One row of the attribute table: the file name, the accepted range, the device field it fills
// through a member pointer, and whether refresh rereads it.
struct PLPowerSupplyScanner::Attribute
{
    const char *name;
    qint64 min;
    qint64 max;
    std::optional<qint64> PLPowerSupplyDevice::*field;
    bool moving;
};

namespace {
// Generous bounds: anything beyond them is a broken attribute, not a battery.
constexpr qint64 kMaxCharge = 1'000'000'000; // µAh (1,000 Ah)
constexpr qint64 kMaxEnergy = 10'000'000'000; // µWh (10 kWh)
constexpr qint64 kMaxVoltage = 1'000'000'000; // µV (1,000 V)
constexpr qint64 kMaxCurrent = 100'000'000; // µA (100 A), either direction
constexpr qint64 kMaxPower = 1'000'000'000; // µW (1 kW), either direction
constexpr qint64 kMaxCycles = 1'000'000;

using D = PLPowerSupplyDevice;
// Rows marked true are reread by refresh; the others only by scan. time_to_full_now starts at 1,
// so a driver's zero is outside its range.
const PLPowerSupplyScanner::Attribute kBatteryAttributes[] = {
    {"capacity", 0, 100, &D::capacity, true},
    {"charge_now", 0, kMaxCharge, &D::chargeNow, true},
    // The full charge drifts with wear, over weeks: the periodic full scan
    // picks it up.
    {"charge_full", 0, kMaxCharge, &D::chargeFull, false},
    {"charge_full_design", 0, kMaxCharge, &D::chargeFullDesign, false},
    {"energy_now", 0, kMaxEnergy, &D::energyNow, true},
    {"energy_full", 0, kMaxEnergy, &D::energyFull, false},
    {"energy_full_design", 0, kMaxEnergy, &D::energyFullDesign, false},
    {"current_now", -kMaxCurrent, kMaxCurrent, &D::currentNow, true},
    {"power_now", -kMaxPower, kMaxPower, &D::powerNow, true},
    {"voltage_now", 0, kMaxVoltage, &D::voltageNow, true},
    {"voltage_min_design", 0, kMaxVoltage, &D::voltageMinDesign, false},
    {"cycle_count", 0, kMaxCycles, &D::cycleCount, false},
    {"temp", -500, 1500, &D::temp, true}, // tenths of °C
    {"manufacture_year", 1980, 2107, &D::manufactureYear, false},
    {"manufacture_month", 1, 12, &D::manufactureMonth, false},
    {"manufacture_day", 1, 31, &D::manufactureDay, false},
    {"charge_control_end_threshold", 0, 100, &D::chargeControlEndThreshold, false},
    {"time_to_full_now", 1, 7 * 86400, &D::timeToFullNow, true},
};
// Adapters read this row alone. It is marked moving so that refresh follows plugging and
// unplugging.
const PLPowerSupplyScanner::Attribute kOnline = {"online", 0, 16, &D::online, true};

// Battery and UPS go by name, and empty or Unknown text becomes Other. Any other text counts as an
// Adapter.
Kind kindOf(const QString &type)
{
    if (type == QLatin1String("Battery"))
        return Kind::Battery;
    if (type == QLatin1String("UPS"))
        return Kind::UPS;
    if (type.isEmpty() || type == QLatin1String("Unknown"))
        return Kind::Other;
    // Mains, USB, USB_C, USB_PD, Wireless, …: something that feeds the computer.
    return Kind::Adapter;
}
} // namespace

QString PLPowerSupplyScanner::defaultRoot()
{
    // An empty variable counts as unset, so the scanner never gets an empty root.
    const QString custom = qEnvironmentVariable("AMPORA_POWER_SUPPLY_DIR");
    return custom.isEmpty() ? QStringLiteral("/sys/class/power_supply") : custom;
}

PLPowerSupplyScanner::PLPowerSupplyScanner(const QString &root)
    : m_root(root.toLocal8Bit())
{ }

QList<PLPowerSupplyDevice> PLPowerSupplyScanner::scan()
{
    QList<QByteArray> names;
    // A folder that cannot be opened yields no supplies rather than an error. Names starting with
    // a dot, including . and .., are skipped.
    if (DIR *dir = ::opendir(m_root.constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            names.append(QByteArray(entry->d_name));
        }
        ::closedir(dir);
    }
    // readdir gives no set order. Sorting makes the device order the same on every scan.
    std::sort(names.begin(), names.end());

    // Entries are rebuilt from nothing, so a supply gone from the folder leaves no stale entry.
    m_entries.clear();
    m_entries.reserve(size_t(names.size()));
    QList<PLPowerSupplyDevice> devices;
    devices.reserve(names.size());
    for (const QByteArray &name : names) {
        m_entries.push_back(readEntry(name));
        devices.append(m_entries.back().device);
    }
    // From here on refresh and refreshCurrent reuse the entries instead of falling back to scan.
    m_scanned = true;
    QList<QByteArray> folders;
    folders.reserve(qsizetype(m_entries.size()));
    for (const Entry &entry : m_entries)
        folders.append(entry.folder);
    m_reader.keepFilesOf(folders);
    return devices;
}

QList<PLPowerSupplyDevice> PLPowerSupplyScanner::refresh()
{
    if (!m_scanned)
        return scan();
    QList<PLPowerSupplyDevice> devices;
    devices.reserve(qsizetype(m_entries.size()));
    for (Entry &entry : m_entries) {
        readMoving(entry);
        devices.append(entry.device);
    }
    return devices;
}

QList<PLPowerSupplyDevice> PLPowerSupplyScanner::refreshCurrent()
{
    if (!m_scanned)
        return scan();
    QList<PLPowerSupplyDevice> devices;
    devices.reserve(qsizetype(m_entries.size()));
    for (Entry &entry : m_entries) {
        readCurrent(entry);
        devices.append(entry.device);
    }
    return devices;
}

bool PLPowerSupplyScanner::knows(const QByteArray &name) const
{
    if (!m_scanned)
        return false;
    const QByteArray folder = m_root + '/' + name;
    return std::any_of(m_entries.begin(), m_entries.end(), [&folder](const Entry &entry) {
        const PLPowerSupplyDevice &d = entry.device;
        const bool battery = d.kind == Kind::Battery || d.kind == Kind::UPS;
        // The same test that ends readEntry early: a computer battery or UPS whose present read 0
        // is not known. Example: BAT1 with present 0 gives false. An unreadable present is empty
        // and does not equal 0, so that battery is known.
        return entry.folder == folder && !(battery && !d.isDeviceScope && d.present == 0);
    });
}

PLPowerSupplyScanner::Entry PLPowerSupplyScanner::readEntry(const QByteArray &name)
{
    Entry entry;
    entry.folder = m_root + '/' + name;
    PLPowerSupplyDevice &d = entry.device;
    d.name = QString::fromLocal8Bit(name);
    d.kind = kindOf(m_reader.text(entry.folder, "type"));
    d.isDeviceScope = m_reader.text(entry.folder, "scope") == QLatin1String("Device");
    if (d.kind == Kind::Other || d.isDeviceScope)
        return entry;

    // A file that is there but broken is read again, to see it mended.
    auto keep = [&](const Attribute &a) {
        d.*a.field = m_reader.integer(entry.folder, a.name, a.min, a.max);
        if (a.moving
            && (d.*a.field || m_reader.state(entry.folder, a.name) != PLSysfsAttributeReader::State::Ok))
            entry.moving.push_back(&a);
    };
    if (d.kind == Kind::Adapter) {
        keep(kOnline);
        return entry;
    }
    d.present = m_reader.integer(entry.folder, "present", 0, 1);
    // An empty bay keeps only present set, with no status and no moving attributes, so refresh has
    // nothing to reread for it.
    if (d.present == 0)
        return entry;
    d.status = m_reader.text(entry.folder, "status");
    // Same rule as for the moving attributes: status is reread when it gave text or its state was
    // not Ok.
    entry.hasStatus
        = !d.status.isNull() || m_reader.state(entry.folder, "status") != PLSysfsAttributeReader::State::Ok;
    d.health = m_reader.text(entry.folder, "health");
    d.modelName = m_reader.text(entry.folder, "model_name");
    d.manufacturer = m_reader.text(entry.folder, "manufacturer");
    d.technology = m_reader.text(entry.folder, "technology");
    for (const Attribute &a : kBatteryAttributes)
        keep(a);
    return entry;
}

// Rereads status when the scan found it, then only the listed moving attributes. Kind, name and
// fixed values stay as the scan left them.
void PLPowerSupplyScanner::readMoving(Entry &entry)
{
    PLPowerSupplyDevice &d = entry.device;
    if (entry.hasStatus)
        d.status = m_reader.text(entry.folder, "status");
    for (const Attribute *a : entry.moving)
        d.*a->field = m_reader.integer(entry.folder, a->name, a->min, a->max);
}

void PLPowerSupplyScanner::readCurrent(Entry &entry)
{
    const auto isMoving = [&entry](std::optional<qint64> PLPowerSupplyDevice::*field) {
        return std::any_of(entry.moving.begin(), entry.moving.end(),
            [field](const Attribute *a) { return a->field == field; });
    };
    // The power becomes a current only through the voltage, so both move
    // together; a battery with its own current needs neither.
    const bool hasCurrent = isMoving(&D::currentNow);
    for (const Attribute *a : entry.moving) {
        const bool wanted = hasCurrent ? a->field == &D::currentNow
                                       : (a->field == &D::powerNow || a->field == &D::voltageNow);
        if (wanted)
            entry.device.*a->field = m_reader.integer(entry.folder, a->name, a->min, a->max);
    }
}
