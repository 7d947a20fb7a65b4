#pragma once

#include "FakePowerSupply.h"

#include <QDir>
#include <QFile>

// Power supplies modelled on real laptops, for the tests of the power-supply
// layer and of the battery model.
namespace PowerSupplyFixtures {

// A second battery as ThinkPads have it: full, idle while BAT0 discharges.
inline FakePowerSupply::Attributes secondBattery()
{
    FakePowerSupply::Attributes a = FakePowerSupply::chargeBattery();
    a[QStringLiteral("status")] = QStringLiteral("Unknown");
    a[QStringLiteral("capacity")] = QStringLiteral("100");
    a[QStringLiteral("charge_full_design")] = QStringLiteral("2000000");
    a[QStringLiteral("charge_full")] = QStringLiteral("1800000");
    a[QStringLiteral("charge_now")] = QStringLiteral("1800000");
    a[QStringLiteral("current_now")] = QStringLiteral("0");
    a[QStringLiteral("voltage_now")] = QStringLiteral("12000000");
    a[QStringLiteral("cycle_count")] = QStringLiteral("40");
    a[QStringLiteral("temp")] = QStringLiteral("285");
    a[QStringLiteral("health")] = QStringLiteral("Good");
    a[QStringLiteral("manufacture_year")] = QStringLiteral("2021");
    a[QStringLiteral("manufacture_month")] = QStringLiteral("5");
    a[QStringLiteral("manufacture_day")] = QStringLiteral("1");
    return a;
}

// A wireless mouse: its battery belongs to the mouse, not the computer.
inline FakePowerSupply::Attributes mouseBattery()
{
    return {
        {QStringLiteral("type"), QStringLiteral("Battery")},
        {QStringLiteral("scope"), QStringLiteral("Device")},
        {QStringLiteral("present"), QStringLiteral("1")},
        {QStringLiteral("status"), QStringLiteral("Discharging")},
        {QStringLiteral("capacity"), QStringLiteral("15")},
        {QStringLiteral("model_name"), QStringLiteral("Wireless Mouse")},
    };
}

// Replaces an attribute by something that cannot be read as a file.
inline void makeUnreadable(FakePowerSupply &fake, const QString &supply, const QString &attribute)
{
    const QString path = fake.root() + QLatin1Char('/') + supply + QLatin1Char('/') + attribute;
    QFile::remove(path);
    QDir().mkpath(path);
}

inline void makeDanglingLink(FakePowerSupply &fake, const QString &supply, const QString &attribute)
{
    const QString path = fake.root() + QLatin1Char('/') + supply + QLatin1Char('/') + attribute;
    QFile::remove(path);
    QFile::link(path + QStringLiteral(".gone"), path);
}

} // namespace PowerSupplyFixtures
