/*
 * Builds a fake kernel power_supply tree inside the private test home and points
 * AMPORA_POWER_SUPPLY_DIR at it for as long as the object lives. Each supply is a folder, and each
 * attribute is a file holding one value and a newline, written through TestEnvironment::writeFile.
 * The static attribute sets describe a charge-based battery, an energy-based battery and a mains
 * adapter. addLaptop combines the first and the last as BAT0 and AC, and the BAT0 and AC shortcuts
 * assume that layout.
 */
#include "FakePowerSupply.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

// The folder is made under TestEnvironment::home(), so installPrivateHome must have run first. The
// random suffix makeFolder appends gives each fake its own folder.
FakePowerSupply::FakePowerSupply()
    : m_root(TestEnvironment::makeFolder(QStringLiteral("power_supply")))
{
    // qgetenv returns an empty array both for an unset variable and for one set to empty, so
    // whether it was set is kept separately for the destructor to restore exactly.
    m_hadEnvironment = qEnvironmentVariableIsSet("AMPORA_POWER_SUPPLY_DIR");
    m_previousEnvironment = qgetenv("AMPORA_POWER_SUPPLY_DIR");
    qputenv("AMPORA_POWER_SUPPLY_DIR", m_root.toUtf8());
}

FakePowerSupply::~FakePowerSupply()
{
    // Restores the variable to its state before construction, then deletes everything under the
    // root, including pipes and links left by breakAttribute.
    if (m_hadEnvironment)
        qputenv("AMPORA_POWER_SUPPLY_DIR", m_previousEnvironment);
    else
        qunsetenv("AMPORA_POWER_SUPPLY_DIR");
    QDir(m_root).removeRecursively();
}

void FakePowerSupply::addSupply(const QString &name, const Attributes &attributes)
{
    // mkpath succeeds when the folder already exists, so adding a supply again overwrites the
    // attributes given and leaves any others in place.
    QDir().mkpath(m_root + QLatin1Char('/') + name);
    for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it)
        setAttribute(name, it.key(), it.value());
}

void FakePowerSupply::setAttribute(const QString &supply, const QString &attribute, const QString &value)
{
    TestEnvironment::writeFile(
        m_root + QLatin1Char('/') + supply + QLatin1Char('/') + attribute, value.toUtf8() + '\n');
}

void FakePowerSupply::removeAttribute(const QString &supply, const QString &attribute)
{
    QFile::remove(m_root + QLatin1Char('/') + supply + QLatin1Char('/') + attribute);
}

void FakePowerSupply::breakAttribute(const QString &supply, const QString &attribute, Breakage breakage)
{
    const QString path = m_root + QLatin1Char('/') + supply + QLatin1Char('/') + attribute;
    // The old file is removed first because mkfifo and QFile::link both fail when the path already
    // exists.
    QFile::remove(path);
    const QByteArray native = QFile::encodeName(path);
    switch (breakage) {
    case Breakage::Fifo:
        ::mkfifo(native.constData(), 0600);
        break;
    case Breakage::DevZero:
        QFile::link(QStringLiteral("/dev/zero"), path);
        break;
    case Breakage::Huge: {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.resize(qint64(1) << 30);
        break;
    }
    case Breakage::Dangling:
        // The target is a sibling name ending in .gone, which this class never creates, so
        // following the link fails.
        QFile::link(path + QStringLiteral(".gone"), path);
        break;
    }
}

void FakePowerSupply::removeSupply(const QString &name)
{
    QDir(m_root + QLatin1Char('/') + name).removeRecursively();
}

FakePowerSupply::Attributes FakePowerSupply::chargeBattery()
{
    return {
        {QStringLiteral("type"), QStringLiteral("Battery")},
        {QStringLiteral("scope"), QStringLiteral("System")},
        {QStringLiteral("present"), QStringLiteral("1")},
        {QStringLiteral("status"), QStringLiteral("Discharging")},
        {QStringLiteral("technology"), QStringLiteral("Li-ion")},
        {QStringLiteral("capacity"), QStringLiteral("57")},
        {QStringLiteral("charge_full_design"), QStringLiteral("5000000")},
        {QStringLiteral("charge_full"), QStringLiteral("4500000")},
        {QStringLiteral("charge_now"), QStringLiteral("2565000")},
        {QStringLiteral("current_now"), QStringLiteral("1200000")},
        {QStringLiteral("voltage_now"), QStringLiteral("11400000")},
        {QStringLiteral("voltage_min_design"), QStringLiteral("11100000")},
        {QStringLiteral("cycle_count"), QStringLiteral("312")},
        {QStringLiteral("temp"), QStringLiteral("301")},
        {QStringLiteral("health"), QStringLiteral("Good")},
        {QStringLiteral("manufacturer"), QStringLiteral("ACME")},
        {QStringLiteral("model_name"), QStringLiteral("AC-5000")},
        {QStringLiteral("serial_number"), QStringLiteral("1234")},
        {QStringLiteral("manufacture_year"), QStringLiteral("2022")},
        {QStringLiteral("manufacture_month"), QStringLiteral("3")},
        {QStringLiteral("manufacture_day"), QStringLiteral("14")},
    };
}

// The values agree with each other: energy_now 41040000 is 80 % of energy_full 51300000, which
// matches capacity.
FakePowerSupply::Attributes FakePowerSupply::energyBattery()
{
    return {
        {QStringLiteral("type"), QStringLiteral("Battery")},
        {QStringLiteral("present"), QStringLiteral("1")},
        {QStringLiteral("status"), QStringLiteral("Discharging")},
        {QStringLiteral("capacity"), QStringLiteral("80")},
        {QStringLiteral("energy_full_design"), QStringLiteral("57000000")},
        {QStringLiteral("energy_full"), QStringLiteral("51300000")},
        {QStringLiteral("energy_now"), QStringLiteral("41040000")},
        {QStringLiteral("power_now"), QStringLiteral("8550000")},
        {QStringLiteral("voltage_now"), QStringLiteral("11700000")},
        {QStringLiteral("voltage_min_design"), QStringLiteral("11400000")},
        {QStringLiteral("cycle_count"), QStringLiteral("48")},
    };
}

FakePowerSupply::Attributes FakePowerSupply::adapter(bool online)
{
    return {
        {QStringLiteral("type"), QStringLiteral("Mains")},
        {QStringLiteral("online"), online ? QStringLiteral("1") : QStringLiteral("0")},
    };
}

void FakePowerSupply::addLaptop(bool adapterOnline)
{
    addSupply(QStringLiteral("BAT0"), chargeBattery());
    addSupply(QStringLiteral("AC"), adapter(adapterOnline));
    // chargeBattery reports Discharging, so with the adapter online the status is switched to
    // Charging to keep the two files consistent.
    if (adapterOnline)
        setStatus(QStringLiteral("Charging"));
}

void FakePowerSupply::setCapacity(int percent)
{
    setAttribute(QStringLiteral("BAT0"), QStringLiteral("capacity"), QString::number(percent));
    // charge_now is derived from chargeBattery's charge_full of 4500000 so that it matches the
    // percentage. For example, 57 gives 4500000 * 57 / 100 = 2565000, the preset value, and 4
    // gives 180000. The product is computed in qint64 so it cannot overflow int.
    setAttribute(QStringLiteral("BAT0"), QStringLiteral("charge_now"),
        QString::number(qint64(4500000) * percent / 100));
}

void FakePowerSupply::setStatus(const QString &status)
{
    setAttribute(QStringLiteral("BAT0"), QStringLiteral("status"), status);
}

void FakePowerSupply::setAdapterOnline(bool online)
{
    setAttribute(
        QStringLiteral("AC"), QStringLiteral("online"), online ? QStringLiteral("1") : QStringLiteral("0"));
}
