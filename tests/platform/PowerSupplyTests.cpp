/*
 * Tests the sysfs power-supply layer, from raw attribute files up to the readings the app uses. It
 * covers unit conversion; how batteries, adapters and UPSes map to power-source descriptions and
 * battery registry properties; the voltages used to convert energy-based batteries; how broken
 * files are read and logged; the attribute reader's cache of open files; the time-remaining and
 * time-to-full estimator; and change reports through tick, recheck, followChange and the monitor.
 * Each test builds a fake power_supply folder with FakePowerSupply and reads it through
 * PLSysfsPowerSources. ClockPin fixes PLClock so that time-dependent estimates repeat exactly, and
 * tests move time by hand.
 */
#include "FakePowerSupply.h"
#include "LogCapture.h"
#include "PLClock.h"
#include "PLConversionVoltages.h"
#include "PLPowerSources.h"
#include "PLPowerSupplyMonitor.h"
#include "PLPowerSupplyUnits.h"
#include "PLSleepWake.h"
#include "PLSysfsAttributeReader.h"
#include "PLSysfsPowerSources.h"
#include "PLTimeRemainingEstimator.h"
#include "PowerSupplyFixtures.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "PollUntil.h"

namespace Keys = PLPowerSourceKeys;
namespace Units = PLPowerSupplyUnits;
using namespace PowerSupplyFixtures;

namespace {
const QString BAT0 = QStringLiteral("BAT0");
const QString BAT1 = QStringLiteral("BAT1");

// Fixes PLClock at one instant for the test's scope and lets it run again on destruction; time
// then moves only through advance or setFixedNow.
struct ClockPin
{
    ClockPin() { PLClock::setFixedNow(1'700'000'000.0); }
    ~ClockPin() { PLClock::setFixedNow(std::nullopt); }
};

// A new source on each call, so every reading starts with no earlier readings, estimates or learnt
// voltages behind it.
PLPowerSourceReading readOnce(const FakePowerSupply &fake)
{
    PLSysfsPowerSources sources(fake.root(), nullptr);
    return sources.read();
}

// An empty map when the reading has no battery controller (no battery, or only a UPS), so every
// key reads as absent.
QVariantMap registry(const PLPowerSourceReading &reading)
{
    return reading.batteryProperties.value_or(QVariantMap());
}
} // namespace

// --- Units ---------------------------------------------------------------

TEST(PowerSupplyUnits, ConvertsTheKernelsUnits)
{
    struct Case
    {
        qint64 micro;
        qint64 milli;
    };
    // Microamps become milliamps rounded to the nearest: 1,499 gives 1, 1,500 gives 2, and
    // -1,200,000 gives -1,200.
    for (const Case c :
        {Case {0, 0}, Case {2565000, 2565}, Case {1499, 1}, Case {1500, 2}, Case {-1200000, -1200}})
        EXPECT_EQ(Units::microToMilli(c.micro), c.milli) << c.micro;

    // Tenths of a degree become hundredths: 301, or 30.1 °C, gives 3,010.
    EXPECT_EQ(Units::tenthsToHundredths(301), 3010);
    EXPECT_EQ(Units::tenthsToHundredths(-52), -520);

    // Charge is energy over voltage: 57,000,000 µWh over 11,400,000 µV is 5 Ah, or 5,000 mAh. A
    // zero voltage gives no value rather than a division by zero.
    EXPECT_EQ(Units::energyToCharge(57000000, 11400000), 5000); // 57 Wh at 11.4 V
    EXPECT_EQ(Units::energyToCharge(41040000, 11400000), 3600);
    EXPECT_EQ(Units::energyToCharge(57000000, 0), std::nullopt); // no voltage, no charge
    // Current works the same way: 8.55 W over 11.4 V is 0.75 A, or 750 mA.
    EXPECT_EQ(Units::powerToCurrent(8550000, 11400000), 750);
}

TEST(PowerSupplyUnits, PacksTheManufactureDate)
{
    struct Case
    {
        qint64 year, month, day;
        std::optional<quint64> packed;
    };
    // The year minus 1980 goes in the top seven bits, the month is shifted by five, and the day
    // takes the low five bits: 2017-02-15 gives (37 << 9) | (2 << 5) | 15 = 0x4A4F. Years outside
    // 1980–2107, and the month 13 and day 0 cases, give nothing.
    const Case cases[] = {
        {2017, 2, 15, 0x4A4F},
        {1980, 1, 1, 0x0021},
        {2107, 12, 31, (quint64(127) << 9) | (12 << 5) | 31},
        {1979, 12, 31, std::nullopt},
        {2108, 1, 1, std::nullopt},
        {2020, 13, 1, std::nullopt},
        {2020, 1, 0, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Units::packedDate(c.year, c.month, c.day), c.packed)
            << c.year << '-' << c.month << '-' << c.day;
}

// --- Descriptions and battery properties per fixture ----------------------

TEST(PowerSupplyMapping, ChargeBasedBatteryWithAdapter)
{
    FakePowerSupply fake;
    // addLaptop(false) puts BAT0 on battery at 1.2 A with the adapter offline; the figures below
    // are that fixture's.
    fake.addLaptop(false);
    const PLPowerSourceReading reading = readOnce(fake);

    ASSERT_EQ(reading.powerSources.size(), 1);
    const QVariantMap description = reading.powerSources.first();
    EXPECT_EQ(description.value(Keys::type).toString(), Keys::internalBatteryType);
    // 57 percent, the same as 2,565 of 4,500 mAh.
    EXPECT_EQ(description.value(Keys::currentCapacity).toInt(), 57);
    EXPECT_EQ(description.value(Keys::healthCondition).toString(), QStringLiteral("Good"));

    const QVariantMap p = registry(reading);
    EXPECT_EQ(p.value(Keys::registryIsCharging).toBool(), false);
    EXPECT_EQ(p.value(Keys::registryFullyCharged).toBool(), false);
    EXPECT_EQ(p.value(Keys::registryDesignCapacity).toLongLong(), 5000);
    EXPECT_EQ(p.value(Keys::registryMaxCapacity).toLongLong(), 4500);
    EXPECT_EQ(p.value(Keys::registryCurrentCapacity).toLongLong(), 2565);
    EXPECT_EQ(p.value(Keys::registryCycleCount).toLongLong(), 312);
    EXPECT_EQ(p.value(Keys::registryTemperature).toLongLong(), 3010);
    EXPECT_EQ(p.value(Keys::registryVoltage).toLongLong(), 11400);
    // The kernel's positive 1,200,000 µA becomes -1,200 mA because the battery is discharging.
    EXPECT_EQ(p.value(Keys::registryAmperage).toLongLong(), -1200) << "negative while discharging";
    EXPECT_EQ(p.value(Keys::registryInstantAmperage).toLongLong(), -1200);
    EXPECT_EQ(p.value(Keys::registryManufactureDate).toULongLong(), *Units::packedDate(2022, 3, 14));
    // 2,565 mAh over 1,200 mA is 2.1375 h, or 7,695 s.
    EXPECT_DOUBLE_EQ(reading.timeRemainingEstimate, 2565.0 / 1200.0 * 3600.0);
}

TEST(PowerSupplyMapping, ChargingOnTheAdapter)
{
    FakePowerSupply fake;
    fake.addLaptop(true);
    // Some drivers give the current a sign of their own; the status decides.
    fake.setAttribute(BAT0, QStringLiteral("current_now"), QStringLiteral("-1500000"));
    const PLPowerSourceReading reading = readOnce(fake);
    const QVariantMap p = registry(reading);
    EXPECT_TRUE(p.value(Keys::registryIsCharging).toBool());
    // The sign follows the status, not the file: -1,500,000 µA reads as +1,500 mA while charging.
    EXPECT_EQ(p.value(Keys::registryAmperage).toLongLong(), 1500);
    // -2 in place of a time means the machine runs on external power.
    EXPECT_EQ(reading.timeRemainingEstimate, -2.0);

    fake.setStatus(QStringLiteral("Full"));
    EXPECT_TRUE(registry(readOnce(fake)).value(Keys::registryFullyCharged).toBool());
}

TEST(PowerSupplyMapping, TheAdapterSaysWhichWayTheCurrentFlows)
{
    ClockPin clock;
    // The kernel's current is positive here whatever the status; firmware
    // may keep "Full" or "Not charging" for minutes after unplugging.
    struct Case
    {
        const char *status;
        bool adapterOnline;
        qint64 amperage;
        double estimate;
    };
    // The laptop fixture on battery: 2,565 mAh at 1,200 mA, or 7,695 s.
    const double onBattery = 2565.0 / 1200.0 * 3600.0;
    // In these cases an offline adapter always means discharging at -1,200 mA with a time left. An
    // online adapter means charging at +1,200 mA, except under "Discharging", where the current
    // stays negative but the estimate is still -2.
    const Case cases[] = {
        {"Discharging", false, -1200, onBattery}, {"Full", false, -1200, onBattery},
        {"Not charging", false, -1200, onBattery}, {"Unknown", false, -1200, onBattery},
        {"Charging", true, 1200, -2.0}, {"Full", true, 1200, -2.0}, {"Not charging", true, 1200, -2.0},
        {"Discharging", true, -1200, -2.0}, // a charger too weak for the load
    };
    for (const Case &c : cases) {
        FakePowerSupply fake;
        fake.addLaptop(c.adapterOnline);
        fake.setStatus(QLatin1String(c.status));
        const PLPowerSourceReading reading = readOnce(fake);
        EXPECT_EQ(registry(reading).value(Keys::registryAmperage).toLongLong(), c.amperage)
            << c.status << ' ' << c.adapterOnline;
        EXPECT_DOUBLE_EQ(reading.timeRemainingEstimate, c.estimate) << c.status << ' ' << c.adapterOnline;
    }
}

TEST(PowerSupplyMapping, EnergyBasedBatteryIsConvertedAtItsDesignVoltage)
{
    FakePowerSupply fake;
    fake.addSupply(BAT0, FakePowerSupply::energyBattery());
    const PLPowerSourceReading reading = readOnce(fake);
    ASSERT_EQ(reading.powerSources.size(), 1);
    EXPECT_EQ(reading.powerSources.first().value(Keys::currentCapacity).toInt(), 80);
    // Attributes that are absent leave their keys out rather than filling in defaults.
    EXPECT_FALSE(reading.powerSources.first().contains(Keys::healthCondition)) << "no health file, no entry";

    // Capacities are divided by the design voltage and the current by the present one.
    const QVariantMap p = registry(reading);
    EXPECT_EQ(p.value(Keys::registryDesignCapacity).toLongLong(), 5000); // 57 Wh / 11.4 V
    EXPECT_EQ(p.value(Keys::registryMaxCapacity).toLongLong(), 4500);
    EXPECT_EQ(p.value(Keys::registryCurrentCapacity).toLongLong(), 3600);
    EXPECT_EQ(p.value(Keys::registryAmperage).toLongLong(), -731); // 8.55 W / 11.7 V
    EXPECT_EQ(p.value(Keys::registryVoltage).toLongLong(), 11700);
    EXPECT_FALSE(p.contains(Keys::registryTemperature));
    // 3,600 mAh at 750 mA (8.55 W at the 11.4 V the charge figures use).
    EXPECT_NEAR(reading.timeRemainingEstimate, 4.8 * 3600.0, 1e-6);

    // Without a design voltage, not the present one (11.7 V) but the
    // nominal voltage of three Li-ion cells.
    fake.removeAttribute(BAT0, QStringLiteral("voltage_min_design"));
    // 11.1 V is the nominal voltage of three Li-ion cells, found from the present 11.7 V; 57 Wh
    // over 11.1 V gives 5,135 mAh.
    EXPECT_EQ(registry(readOnce(fake)).value(Keys::registryDesignCapacity).toLongLong(), 5135); // 57 / 11.1
}

// One voltage per battery turns its energy into charge: "Original Max"
// stays put as the voltage sags from 12.6 V to 10.8 V.
TEST(PowerSupplyMapping, EnergyFiguresStayPutAsTheVoltageSags)
{
    FakePowerSupply fake;
    fake.addSupply(BAT0, FakePowerSupply::energyBattery());
    fake.removeAttribute(BAT0, QStringLiteral("voltage_min_design"));
    QList<std::pair<QString, qint64>> kept;
    // No voltages are learnt yet; the callback receives every voltage the conversion decides to
    // keep, and this one records it.
    PLSysfsPowerSources sources(
        fake.root(), nullptr, PLConversionVoltages({}, [&kept](const QString &battery, qint64 microVolts) {
            kept.append({battery, microVolts});
        }));
    // Sets the status and the present voltage, reads, and returns the design capacity in mAh,
    // which shows the voltage the conversion used.
    auto designAt = [&](PLSysfsPowerSources &from, const char *status, const char *microVolts) {
        fake.setAttribute(BAT0, QStringLiteral("status"), QLatin1String(status));
        fake.setAttribute(BAT0, QStringLiteral("voltage_now"), QLatin1String(microVolts));
        return registry(from.read()).value(Keys::registryDesignCapacity).toLongLong();
    };
    // Never seen full: the nominal 11.1 V of its three cells, however the
    // voltage moves.
    EXPECT_EQ(designAt(sources, "Discharging", "12600000"), 5135);
    EXPECT_EQ(designAt(sources, "Discharging", "10800000"), 5135);
    // While the battery has never been seen full, nothing is kept.
    EXPECT_TRUE(kept.isEmpty());
    // Full at 12.6 V: that voltage from then on, kept for the next run.
    EXPECT_EQ(designAt(sources, "Full", "12600000"), 4524);
    // 57 Wh over 12.6 V is 4,524 mAh, and this stays put while the present voltage falls to 10.8
    // V.
    EXPECT_EQ(designAt(sources, "Discharging", "10800000"), 4524);
    EXPECT_EQ(designAt(sources, "Full", "12550000"), 4524) << "a lower full voltage changes nothing";
    // One report in all: the later, lower full voltage was not kept.
    EXPECT_EQ(kept, (QList<std::pair<QString, qint64>> {{BAT0, 12600000}}));

    // The next run starts from what was kept.
    PLSysfsPowerSources next(fake.root(), nullptr, PLConversionVoltages({{BAT0, 12600000}}, {}));
    // Built from the kept map and given no callback, as the app's next run would be, so it starts
    // at 12.6 V.
    EXPECT_EQ(designAt(next, "Discharging", "11000000"), 4524);
    // The driver's design voltage wins over anything learnt.
    fake.setAttribute(BAT0, QStringLiteral("voltage_min_design"), QStringLiteral("11400000"));
    // recheck rereads fixed values such as voltage_min_design; the moving-value reads would not
    // see the new file.
    next.recheck();
    // 57 Wh over 11.4 V is 5,000 mAh, overriding the learnt 12.6 V.
    EXPECT_EQ(designAt(next, "Discharging", "11000000"), 5000);
}

TEST(PowerSupplyMapping, NominalVoltageOfTheCells)
{
    struct Case
    {
        const char *technology;
        std::optional<qint64> voltageNow;
        std::optional<qint64> nominal;
    } cases[] = {
        {"Li-ion", 11'700'000, 11'100'000}, // three cells
        {"Li-poly", 8'000'000, 7'400'000}, // two
        {"Li-ion", 16'000'000, 14'800'000}, // four
        {"", 12'300'000, 11'100'000}, // unsaid: Li-ion
        {"LiFe", 13'000'000, 12'800'000}, // four of 3.2 V
        {"NiMH", 7'000'000, 6'000'000}, // five of 1.2 V
        {"Li-ion", std::nullopt, std::nullopt},
        {"Li-ion", 0, std::nullopt},
    };
    // In every case the cell count is voltage_now over the chemistry's cell voltage, rounded down:
    // 7.0 V of NiMH over 1.2 V is 5.8, so five cells and 6.0 V. With no voltage, or a zero one,
    // there is no nominal voltage.
    for (const Case &c : cases) {
        PLPowerSupplyDevice device;
        device.technology = QLatin1String(c.technology);
        device.voltageNow = c.voltageNow;
        EXPECT_EQ(PLConversionVoltages::nominalVoltage(device), c.nominal)
            << c.technology << ' ' << c.voltageNow.value_or(-1);
    }
}

TEST(PowerSupplyMapping, AZeroVoltageLeavesTheConversionToTheOtherOne)
{
    ClockPin clock;
    // Firmware that does not know a voltage reports 0 for it.
    struct Case
    {
        const char *minDesign;
        const char *now;
        qint64 design, current, amperage;
    };
    // Zero counts as missing. With no design voltage, the nominal 11.1 V converts the energies: 57
    // Wh gives 5,135 mAh and 41.04 Wh gives 3,697 mAh. With no present voltage, the current is
    // taken at the design voltage: 8.55 W over 11.4 V is 750 mA.
    const Case cases[] = {
        {"11400000", "11700000", 5000, 3600, -731},
        {"0", "11700000", 5135, 3697, -731}, // converted at the cells' nominal voltage
        {"11400000", "0", 5000, 3600, -750}, // the current at the design voltage
    };
    for (const Case &c : cases) {
        FakePowerSupply fake;
        fake.addSupply(BAT0, FakePowerSupply::energyBattery());
        fake.setAttribute(BAT0, QStringLiteral("voltage_min_design"), QLatin1String(c.minDesign));
        fake.setAttribute(BAT0, QStringLiteral("voltage_now"), QLatin1String(c.now));
        const PLPowerSourceReading reading = readOnce(fake);
        const QVariantMap p = registry(reading);
        EXPECT_EQ(p.value(Keys::registryDesignCapacity).toLongLong(), c.design)
            << c.minDesign << ' ' << c.now;
        EXPECT_EQ(p.value(Keys::registryCurrentCapacity).toLongLong(), c.current)
            << c.minDesign << ' ' << c.now;
        EXPECT_EQ(p.value(Keys::registryAmperage).toLongLong(), c.amperage) << c.minDesign << ' ' << c.now;
        // Every case still gives an estimate above four hours, so a zero voltage does not blank
        // the time remaining.
        EXPECT_GT(reading.timeRemainingEstimate, 4 * 3600.0) << c.minDesign << ' ' << c.now;
    }
}

TEST(PowerSupplyMapping, TwoBatteriesAddUpToOnePack)
{
    FakePowerSupply fake;
    fake.addLaptop(false);
    fake.addSupply(BAT1, secondBattery());
    const PLPowerSourceReading reading = readOnce(fake);

    ASSERT_EQ(reading.powerSources.size(), 1) << "one internal battery, not two";
    const QVariantMap description = reading.powerSources.first();
    EXPECT_EQ(description.value(Keys::type).toString(), Keys::internalBatteryType);
    // The pack's name joins the supply names with "+".
    EXPECT_EQ(description.value(Keys::name).toString(), QStringLiteral("BAT0+BAT1"));
    EXPECT_EQ(description.value(Keys::currentCapacity).toInt(), 69) << "4,365 of 6,300 mAh";

    const QVariantMap p = registry(reading);
    // Capacities add: design 5,000 + 2,000, full 4,500 + 1,800, and now 2,565 + 1,800.
    EXPECT_EQ(p.value(Keys::registryDesignCapacity).toLongLong(), 7000);
    EXPECT_EQ(p.value(Keys::registryMaxCapacity).toLongLong(), 6300);
    EXPECT_EQ(p.value(Keys::registryCurrentCapacity).toLongLong(), 4365);
    EXPECT_EQ(p.value(Keys::registryCycleCount).toLongLong(), 312) << "the more worn battery";
    EXPECT_EQ(p.value(Keys::registryTemperature).toLongLong(), 3010) << "the hotter battery";
    EXPECT_EQ(p.value(Keys::registryManufactureDate).toULongLong(), *Units::packedDate(2021, 5, 1))
        << "the older battery";
    // BAT1 is idle at zero current, so the pack's current is BAT0's alone.
    EXPECT_EQ(p.value(Keys::registryAmperage).toLongLong(), -1200);
    EXPECT_EQ(p.value(Keys::registryVoltage).toLongLong(), 11400) << "the voltage the current flows at";
    EXPECT_FALSE(p.value(Keys::registryIsCharging).toBool());
    EXPECT_DOUBLE_EQ(reading.timeRemainingEstimate, 4365.0 / 1200.0 * 3600.0) << "both batteries' charge";

    // Both discharging: the pack's power is the sum of both.
    fake.setAttribute(BAT1, QStringLiteral("status"), QStringLiteral("Discharging"));
    // BAT1 now discharges 0.6 A at its 12 V.
    fake.setAttribute(BAT1, QStringLiteral("current_now"), QStringLiteral("600000"));
    const QVariantMap both = registry(readOnce(fake));
    // The discharge currents add: 1,200 + 600 mA, negative because both batteries are discharging.
    EXPECT_EQ(both.value(Keys::registryAmperage).toLongLong(), -1800);
    EXPECT_EQ(both.value(Keys::registryVoltage).toLongLong(), 11600); // (11.4·1.2 + 12·0.6) / 1.8
}

TEST(PowerSupplyMapping, SuppliesThatAreNotPowerSources)
{
    {
        FakePowerSupply fake; // a desktop: only the mains
        // A desktop with only the mains: no power source and no battery controller.
        fake.addSupply(QStringLiteral("AC"), FakePowerSupply::adapter(true));
        const PLPowerSourceReading reading = readOnce(fake);
        EXPECT_TRUE(reading.powerSources.isEmpty());
        EXPECT_FALSE(reading.batteryProperties.has_value());
    }
    {
        FakePowerSupply fake; // the mouse's battery is not the computer's
        fake.addSupply(QStringLiteral("hidpp_battery_0"), mouseBattery());
        // The mouse's supply has the Device scope and gives no power source, even as the only
        // supply.
        EXPECT_TRUE(readOnce(fake).powerSources.isEmpty());
        fake.addLaptop(false);
        const PLPowerSourceReading reading = readOnce(fake);
        ASSERT_EQ(reading.powerSources.size(), 1);
        EXPECT_EQ(reading.powerSources.first().value(Keys::currentCapacity).toInt(), 57);
    }
    {
        FakePowerSupply fake; // an empty second bay
        fake.addLaptop(false);
        fake.addSupply(BAT1,
            {{QStringLiteral("type"), QStringLiteral("Battery")},
                {QStringLiteral("present"), QStringLiteral("0")}});
        // A battery with present set to 0 adds nothing, so the design capacity stays BAT0's 5,000.
        EXPECT_EQ(registry(readOnce(fake)).value(Keys::registryDesignCapacity).toLongLong(), 5000);
    }
}

TEST(PowerSupplyMapping, UpsIsAPowerSourceOfItsOwn)
{
    FakePowerSupply fake;
    fake.addSupply(QStringLiteral("ups"),
        {{QStringLiteral("type"), QStringLiteral("UPS")},
            {QStringLiteral("status"), QStringLiteral("Discharging")},
            {QStringLiteral("capacity"), QStringLiteral("90")}});
    PLPowerSourceReading reading = readOnce(fake);
    ASSERT_EQ(reading.powerSources.size(), 1);
    EXPECT_EQ(reading.powerSources.first().value(Keys::type).toString(), Keys::upsType);
    // A UPS alone gives a power source but no registry properties.
    EXPECT_FALSE(reading.batteryProperties.has_value()) << "a UPS has no battery controller";

    fake.addLaptop(false);
    reading = readOnce(fake);
    // With both, the laptop's battery is listed first and the UPS second.
    ASSERT_EQ(reading.powerSources.size(), 2);
    EXPECT_EQ(reading.powerSources.at(0).value(Keys::type).toString(), Keys::internalBatteryType)
        << "the computer's battery comes first";
    EXPECT_EQ(reading.powerSources.at(1).value(Keys::type).toString(), Keys::upsType);
}

TEST(PowerSupplyMapping, BrokenFilesReadAsAbsentAndAreLoggedOncePerState)
{
    LogCapture log;
    FakePowerSupply fake;
    fake.addLaptop(false);
    fake.setAttribute(BAT0, QStringLiteral("charge_now"), QString()); // empty
    fake.setAttribute(BAT0, QStringLiteral("capacity"), QStringLiteral("fifty-seven")); // not a number
    fake.setAttribute(BAT0, QStringLiteral("cycle_count"), QStringLiteral("-3")); // negative
    fake.setAttribute(
        BAT0, QStringLiteral("charge_full_design"), QStringLiteral("99999999999999999999")); // too large
    fake.setAttribute(BAT0, QStringLiteral("temp"), QStringLiteral("40000")); // 4,000 °C
    makeUnreadable(fake, BAT0, QStringLiteral("voltage_now"));
    makeDanglingLink(fake, BAT0, QStringLiteral("health"));

    PLSysfsPowerSources sources(fake.root(), nullptr);
    PLPowerSourceReading reading;
    // Three reads of the same broken state, so a problem must be logged once, not once per read.
    for (int i = 0; i < 3; ++i)
        reading = sources.read();

    ASSERT_EQ(reading.powerSources.size(), 1);
    // A broken value reads as absent, so its key is left out rather than set to zero.
    EXPECT_FALSE(reading.powerSources.first().contains(Keys::currentCapacity));
    EXPECT_FALSE(reading.powerSources.first().contains(Keys::healthCondition));
    const QVariantMap p = registry(reading);
    for (const QString &key : {Keys::registryCurrentCapacity, Keys::registryCycleCount,
             Keys::registryDesignCapacity, Keys::registryTemperature, Keys::registryVoltage})
        EXPECT_FALSE(p.contains(key)) << qPrintable(key);
    EXPECT_EQ(p.value(Keys::registryMaxCapacity).toLongLong(), 4500) << "the sound values still count";
    EXPECT_EQ(reading.timeRemainingEstimate, -1.0) << "no charge left to go by";

    // One expected line per broken attribute, each naming the supply, the attribute and the kind
    // of problem.
    const struct
    {
        const char *attribute;
        const char *problem;
    } expected[] = {{"charge_now", "empty"}, {"capacity", "not a number"}, {"cycle_count", "negative"},
        {"charge_full_design", "out of range"}, {"temp", "out of range"}, {"voltage_now", "unreadable"},
        {"health", "unreadable"}};
    for (const auto &e : expected)
        EXPECT_EQ(
            log.count(
                QStringLiteral("BAT0/%1: %2").arg(QLatin1String(e.attribute), QLatin1String(e.problem))),
            1)
            << e.attribute << '\n'
            << qPrintable(log.lines().join(QLatin1Char('\n')));
    // The seven broken attributes give seven lines in all, each with this prefix.
    EXPECT_EQ(log.count(QStringLiteral("Ignoring power supply attribute")), 7);

    // Mended, then broken again: one more line, for the new state only. The
    // cycle count is a fixed value, read again by the periodic re-read; the
    // temperature moves and is read every time.
    fake.setAttribute(BAT0, QStringLiteral("cycle_count"), QStringLiteral("5"));
    // temp is read on every read, so the mended 31.5 °C shows at once as 3,150.
    fake.setAttribute(BAT0, QStringLiteral("temp"), QStringLiteral("315"));
    EXPECT_EQ(registry(sources.read()).value(Keys::registryTemperature).toLongLong(), 3150);
    sources.recheck();
    // cycle_count is fixed and is read again only by recheck.
    EXPECT_EQ(registry(sources.read()).value(Keys::registryCycleCount).toLongLong(), 5);
    fake.setAttribute(BAT0, QStringLiteral("cycle_count"), QStringLiteral("junk"));
    fake.setAttribute(BAT0, QStringLiteral("temp"), QString());
    for (int i = 0; i < 3; ++i) {
        sources.recheck();
        sources.read();
    }
    // Two lines per attribute, one for each kind of break ("negative" then "not a number", "out of
    // range" then "empty"); the mended reads log nothing, and the repeated new break adds nothing
    // more.
    EXPECT_EQ(log.count(QStringLiteral("BAT0/cycle_count")), 2);
    EXPECT_EQ(log.count(QStringLiteral("BAT0/temp")), 2);
}

TEST(PowerSupplyMapping, AnAttributeThatFlapsIsLoggedOncePerWayItBreaks)
{
    // Some fuel gauges fail every few reads; the realtime current is read
    // every second.
    LogCapture log;
    FakePowerSupply fake;
    fake.addLaptop(false);
    PLSysfsPowerSources sources(fake.root(), nullptr);
    const QString broken[] = {QString(), QStringLiteral("junk")};
    // Twenty rounds of empty and junk, with a good value between them: each kind of break is
    // logged once in all, not each time it returns after a good read.
    for (int i = 0; i < 20; ++i) {
        fake.setAttribute(BAT0, QStringLiteral("current_now"), broken[i % 2]);
        EXPECT_FALSE(registry(sources.read()).contains(Keys::registryAmperage)) << i;
        fake.setAttribute(BAT0, QStringLiteral("current_now"), QStringLiteral("1200000"));
        EXPECT_EQ(registry(sources.read()).value(Keys::registryAmperage).toLongLong(), -1200) << i;
    }
    EXPECT_EQ(log.count(QStringLiteral("BAT0/current_now: empty")), 1);
    EXPECT_EQ(log.count(QStringLiteral("BAT0/current_now: not a number")), 1);
    // Only those two lines mention the attribute.
    EXPECT_EQ(log.count(QStringLiteral("BAT0/current_now")), 2);
}

// A file read again is kept open and read from its start: every way the
// file under the name can change is still seen, and a supply that goes
// takes its files with it.
TEST(PowerSupplyMapping, FilesReadAgainStayOpenAndFollowTheirName)
{
    FakePowerSupply fake;
    fake.addLaptop(false);
    const QByteArray folder = (fake.root() + QStringLiteral("/BAT0")).toLocal8Bit();
    const QString path = fake.root() + QStringLiteral("/BAT0/current_now");
    PLSysfsAttributeReader reader;
    // Reads current_now from the BAT0 folder as an integer within the bounds given by the last two
    // arguments; a file that cannot be read gives nothing.
    auto current = [&] { return reader.integer(folder, "current_now", 0, 100'000'000); };

    EXPECT_EQ(current(), 1200000);
    // A file read once is closed again; only the second read of the same name keeps it open for
    // later reads.
    EXPECT_EQ(reader.openFiles(), 0) << "a file read once is closed";
    EXPECT_EQ(current(), 1200000);
    EXPECT_EQ(reader.openFiles(), 1);

    // Truncates and writes through the same path, so the file stays the same file, as a sysfs
    // update does.
    const auto rewriteInPlace = [&](const char *value) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(value);
    };
    struct Step
    {
        const char *name;
        std::function<void()> change;
        std::optional<qint64> expected;
        int open;
    };
    // Each step changes the file in one way, then reads twice. The kept file must show the new
    // value, read from its start; it must be reopened when the name points to another file, and
    // dropped when the name is gone or is no longer a regular file.
    const Step steps[] = {
        {"rewritten in place, as sysfs files change", [&] { rewriteInPlace("1300000\n"); }, 1300000, 1},
        {"longer, then shorter", [&] { rewriteInPlace("12345678\n"); }, 12345678, 1},
        {"", [&] { rewriteInPlace("7\n"); }, 7, 1},
        {"replaced by another file",
            [&] { fake.setAttribute(BAT0, QStringLiteral("current_now"), QStringLiteral("1400000")); },
            1400000, 1},
        {"the folder rebuilt",
            [&] {
                fake.removeSupply(BAT0);
                fake.addSupply(BAT0, FakePowerSupply::chargeBattery());
                fake.setAttribute(BAT0, QStringLiteral("current_now"), QStringLiteral("1500000"));
            },
            1500000, 1},
        {"gone", [&] { fake.removeAttribute(BAT0, QStringLiteral("current_now")); }, std::nullopt, 0},
        {"back", [&] { fake.setAttribute(BAT0, QStringLiteral("current_now"), QStringLiteral("900000")); },
            900000, 1},
        {"a pipe in its place",
            [&] {
                // A pipe under the name is not read, and no file is kept open for it.
                fake.breakAttribute(BAT0, QStringLiteral("current_now"), FakePowerSupply::Breakage::Fifo);
            },
            std::nullopt, 0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_EQ(current(), step.expected);
        EXPECT_EQ(current(), step.expected) << "read again";
        // The count of open files after each step: one while the name is a readable file, none
        // otherwise.
        EXPECT_EQ(reader.openFiles(), step.open);
    }

    fake.removeAttribute(BAT0, QStringLiteral("current_now"));
    fake.setAttribute(BAT0, QStringLiteral("current_now"), QStringLiteral("900000"));
    current();
    current();
    // Removed, created again and read twice, so one file is held once more.
    ASSERT_EQ(reader.openFiles(), 1);
    // keepFilesOf closes the kept files whose folder is not listed: with BAT0 listed the file
    // stays, with no folder it goes.
    reader.keepFilesOf({folder});
    EXPECT_EQ(reader.openFiles(), 1);
    reader.keepFilesOf({});
    EXPECT_EQ(reader.openFiles(), 0) << "the supply went";
}

// The periodic re-read of a steady battery opens nothing: its files stay
// open, and the scans that look for new supplies keep them.
TEST(PowerSupplyChanges, TheTicksOfASteadyBatteryOpenNoFile)
{
    FakePowerSupply fake;
    fake.addLaptop(false);
    PLSysfsPowerSources sources(fake.root(), nullptr);
    // Up to the first rescan every file has been read twice.
    for (int tick = 0; tick < PLSysfsPowerSources::kTicksPerRescan; ++tick)
        sources.tick();

    // The kernel tells of every open of a file in the folder.
    const int inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // A non-blocking inotify instance that records every open of a file in BAT0's folder.
    ASSERT_GE(inotify, 0);
    ASSERT_GE(inotify_add_watch(
                  inotify, QFile::encodeName(fake.root() + QStringLiteral("/BAT0")).constData(), IN_OPEN),
        0);
    // Two full rescan periods, so both plain ticks and full rescans are covered.
    for (int tick = 0; tick < 2 * PLSysfsPowerSources::kTicksPerRescan; ++tick)
        sources.tick();
    char events[4096];
    // Reading an empty non-blocking inotify queue returns -1, so any bytes here mean that some
    // tick opened a file.
    const ssize_t bytes = ::read(inotify, events, sizeof events);
    ::close(inotify);
    EXPECT_LT(bytes, 0) << "files opened: " << bytes / ssize_t(sizeof(inotify_event)) << " events or more";

    fake.setAttribute(BAT0, QStringLiteral("current_now"), QStringLiteral("1700000"));
    sources.tick();
    // The kept file still shows changes: the next tick reads 1,700,000 µA as -1,700 mA, and
    // lastReading returns that tick's reading without a new read.
    EXPECT_EQ(registry(sources.lastReading()).value(Keys::registryAmperage).toLongLong(), -1700);
}

TEST(PowerSupplyMapping, MissingFolderMeansNoPowerSource)
{
    PLSysfsPowerSources sources(QStringLiteral("/nonexistent/power_supply"), nullptr);
    const PLPowerSourceReading reading = sources.read();
    EXPECT_TRUE(reading.powerSources.isEmpty());
    // -1 means no estimate, as against -2 for external power.
    EXPECT_EQ(reading.timeRemainingEstimate, -1.0);
}

// --- Estimate ------------------------------------------------------------

namespace {
// A sample on battery; a rate of zero or below counts as no rate.
PLTimeRemainingEstimator::Sample onBattery(double chargeLeft, double rate)
{
    PLTimeRemainingEstimator::Sample s;
    s.chargeLeft = chargeLeft;
    s.dischargeRate = rate;
    s.hasDischargeRate = rate > 0;
    return s;
}

// A sample on external power, with no charge or rate set.
PLTimeRemainingEstimator::Sample onAdapter()
{
    PLTimeRemainingEstimator::Sample s;
    s.externalPower = true;
    return s;
}
} // namespace

TEST(TimeRemainingEstimator, FlagsAndSeconds)
{
    ClockPin clock;
    PLTimeRemainingEstimator estimator;
    // 3,000 mAh over 1,000 mA is 3 h; a fresh estimator has no plug change to wait out.
    EXPECT_EQ(estimator.estimate(onBattery(3000, 1000)), 3.0 * 3600) << "a steady first reading is trusted";
    EXPECT_EQ(estimator.estimate(onBattery(3000, 0)), -1.0) << "no rate, no estimate";

    PLTimeRemainingEstimator fresh;
    // -2 on external power, for a fresh estimator as well.
    EXPECT_EQ(fresh.estimate(onAdapter()), -2.0);
}

TEST(TimeRemainingEstimator, NeverAboveFortyEightHours)
{
    ClockPin clock;
    struct Case
    {
        double chargeLeft, rate, expected;
    };
    // 48 hours is the ceiling: 4,800 over 100 is exactly 48 h and passes, 48.01 h gives -1, 5,000
    // h at 1 mA gives -1, and no charge gives 0.
    const Case cases[] = {
        {4800, 100, 48 * 3600.0}, // exactly 48 h
        {4801, 100, -1.0}, // just above
        {5000, 1, -1.0}, // an idle reading
        {0, 500, 0.0}, // empty
    };
    for (const Case &c : cases) {
        PLTimeRemainingEstimator estimator;
        EXPECT_DOUBLE_EQ(estimator.estimate(onBattery(c.chargeLeft, c.rate)), c.expected)
            << c.chargeLeft << '/' << c.rate;
    }
}

TEST(TimeRemainingEstimator, SmoothsTheRateOverAboutAMinute)
{
    ClockPin clock;
    PLTimeRemainingEstimator estimator;
    estimator.estimate(onBattery(3000, 1000));
    PLClock::advance(1);
    // A one-second spike hardly moves the figure…
    const double afterSpike = estimator.estimate(onBattery(3000, 4000));
    EXPECT_GT(afterSpike, 2.8 * 3600);
    // Exponential smoothing with a 60-second time constant: a one-second sample moves the rate by
    // 1 - e^(-1/60), about 1.65 %, of the 3,000 mA gap, which leaves it near 1,049.6 mA.
    EXPECT_NEAR(*estimator.smoothedRate(), 1000 + 3000 * (1 - std::exp(-1.0 / 60)), 1e-9);
    // …while a lasting change takes over within a few minutes.
    for (int i = 0; i < 40; ++i) {
        // Forty 15-second steps make ten minutes, or ten time constants, so the rate ends within 1
        // mA of 2,000.
        PLClock::advance(15);
        estimator.estimate(onBattery(3000, 2000));
    }
    EXPECT_NEAR(*estimator.smoothedRate(), 2000, 1);
}

TEST(TimeRemainingEstimator, DistrustsTheFirstReadingsAfterAPlugChangeOrAWake)
{
    ClockPin clock;
    PLTimeRemainingEstimator estimator;
    estimator.estimate(onBattery(3000, 600)); // smoothed at 600 mA
    // Going onto the adapter means the next discharge must settle first.
    EXPECT_EQ(estimator.estimate(onAdapter()), -2.0);
    PLClock::advance(600);
    // Settling counts from the first reading on battery, not from the adapter reading ten minutes
    // earlier.
    EXPECT_EQ(estimator.estimate(onBattery(3000, 9000)), -1.0) << "just unplugged";
    PLClock::advance(15);
    // 15 s into settling, still -1.
    EXPECT_EQ(estimator.estimate(onBattery(3000, 5000)), -1.0);
    PLClock::advance(15);
    // 30 s after the first reading on battery: 3,000 over 1,500 is 2 h.
    EXPECT_DOUBLE_EQ(estimator.estimate(onBattery(3000, 1500)), 2.0 * 3600)
        << "settled: the rate starts afresh, nothing of the old or the unsettled readings";

    // restart begins a new settling period, as waking from sleep does.
    estimator.restart(); // woke up
    EXPECT_EQ(estimator.estimate(onBattery(3000, 1500)), -1.0);
    PLClock::advance(29);
    EXPECT_EQ(estimator.estimate(onBattery(3000, 1500)), -1.0);
    PLClock::advance(1);
    // Settled at exactly 30 s after restart, one second after the last -1.
    EXPECT_DOUBLE_EQ(estimator.estimate(onBattery(3000, 1500)), 2.0 * 3600);
}

// Settling and smoothing are durations: a system clock set back (or
// forward) an hour neither holds the estimate at "Calculating…" for that
// hour nor weighs a reading as an hour's worth.
TEST(TimeRemainingEstimator, ASystemClockSetBackOrForwardChangesNoDuration)
{
    for (const double step : {-3600.0, 3600.0}) {
        SCOPED_TRACE(step);
        ClockPin clock;
        PLTimeRemainingEstimator estimator;
        estimator.restart();
        EXPECT_EQ(estimator.estimate(onBattery(3000, 1500)), -1.0);
        // The wall time jumps by the step while no duration passes; the estimate must still be
        // settling.
        PLClock::setFixedNow(PLClock::nowSeconds() + step);
        EXPECT_EQ(estimator.estimate(onBattery(3000, 1500)), -1.0) << "still settling";
        // Only the elapsed kSettleSeconds end the settling, whichever way the clock jumped.
        PLClock::advance(PLTimeRemainingEstimator::kSettleSeconds);
        EXPECT_DOUBLE_EQ(estimator.estimate(onBattery(3000, 1500)), 2.0 * 3600) << "settled on time";

        PLClock::advance(1);
        PLClock::setFixedNow(PLClock::nowSeconds() + step);
        estimator.estimate(onBattery(3000, 4500));
        // As in the smoothing test: 1,500 plus 1 - e^(-1/60) of the 3,000 mA gap.
        EXPECT_NEAR(*estimator.smoothedRate(), 1500 + 3000 * (1 - std::exp(-1.0 / 60)), 1e-9)
            << "a one-second reading, whatever the wall clock says";
    }
}

TEST(TimeRemainingEstimator, UnpluggingThroughTheFolder)
{
    ClockPin clock;
    FakePowerSupply fake;
    fake.addLaptop(true);
    PLSysfsPowerSources sources(fake.root(), nullptr);
    // Plugged in at the start: -2.
    EXPECT_EQ(sources.read().timeRemainingEstimate, -2.0);

    fake.setAdapterOnline(false);
    fake.setStatus(QStringLiteral("Discharging"));
    // Unplugging starts the settling, so the estimate is -1 until kSettleSeconds pass.
    EXPECT_EQ(sources.read().timeRemainingEstimate, -1.0);
    PLClock::advance(PLTimeRemainingEstimator::kSettleSeconds);
    EXPECT_DOUBLE_EQ(sources.read().timeRemainingEstimate, 2565.0 / 1200.0 * 3600.0);

    // Without an adapter folder the battery's own status tells.
    fake.removeSupply(QStringLiteral("AC"));
    fake.setStatus(QStringLiteral("Charging"));
    // recheck notices that the AC folder has gone; after that, the battery's "Charging" status
    // alone gives -2.
    sources.recheck();
    EXPECT_EQ(sources.read().timeRemainingEstimate, -2.0);
}

// While charging: the driver's own time to full where it gives one, else
// the missing charge at the charge rate, smoothed as the discharge rate is;
// nothing while not charging, nor in the half minute after a plug-in.
TEST(TimeRemainingEstimator, TimeToFullWhileCharging)
{
    ClockPin clock;
    FakePowerSupply fake;
    fake.addLaptop(true); // 2,565 of 4,500 mAh, 1,200 mA in
    PLSysfsPowerSources sources(fake.root(), nullptr);
    // Charging in the laptop fixture: 4,500 - 2,565 = 1,935 mAh missing at 1,200 mA, or 5,805 s.
    EXPECT_DOUBLE_EQ(sources.read().timeToFullEstimate, 1935.0 / 1200.0 * 3600.0);

    // A one-off jump of the current hardly moves it.
    PLClock::advance(1);
    fake.setAttribute(BAT0, QStringLiteral("current_now"), QStringLiteral("4800000"));
    const double afterSpike = sources.read().timeToFullEstimate;
    // The jump to 4,800 mA moves the smoothed rate by about 1.65 % of the 3,600 mA gap, to about
    // 1,259.5 mA, so the time falls to about 5,531 s, less than ten percent.
    EXPECT_GT(afterSpike, 0.9 * 1935.0 / 1200.0 * 3600.0);
    EXPECT_LT(afterSpike, 1935.0 / 1200.0 * 3600.0);

    // time_to_full_now is fixed and is picked up only by recheck; it is then used as is, in
    // seconds.
    fake.setAttribute(BAT0, QStringLiteral("time_to_full_now"), QStringLiteral("4000"));
    sources.recheck();
    EXPECT_EQ(sources.read().timeToFullEstimate, 4000.0) << "the driver knows best";

    fake.setStatus(QStringLiteral("Full"));
    // Full, and then discharging, give -1: there is no time to full.
    EXPECT_EQ(sources.read().timeToFullEstimate, -1.0);
    fake.setAdapterOnline(false);
    fake.setStatus(QStringLiteral("Discharging"));
    EXPECT_EQ(sources.read().timeToFullEstimate, -1.0);

    // Plugged in again: half a minute of settling, then the figure.
    fake.removeAttribute(BAT0, QStringLiteral("time_to_full_now"));
    // recheck forgets the driver's time_to_full_now, so the estimate is computed again.
    sources.recheck();
    fake.setAdapterOnline(true);
    fake.setStatus(QStringLiteral("Charging"));
    fake.setAttribute(BAT0, QStringLiteral("current_now"), QStringLiteral("1200000"));
    // -1 during the settling period after plugging in.
    EXPECT_EQ(sources.read().timeToFullEstimate, -1.0);
    PLClock::advance(PLTimeRemainingEstimator::kSettleSeconds);
    EXPECT_DOUBLE_EQ(sources.read().timeToFullEstimate, 1935.0 / 1200.0 * 3600.0);
}

// --- Change reports --------------------------------------------------------

TEST(PowerSupplyChanges, ReportsOnlyWhatChanged)
{
    ClockPin clock;
    FakePowerSupply fake;
    fake.addLaptop(false);
    PLSysfsPowerSources sources(fake.root(), nullptr);
    QSignalSpy reports(&sources, &PLPowerSources::powerSourcesChanged);

    // powerSourcesChanged fires only when a recheck finds a reading that differs from the last
    // one.
    sources.recheck();
    EXPECT_EQ(reports.count(), 0) << "nothing changed";

    fake.setCapacity(56);
    // setCapacity changes the charge, so this recheck reports.
    sources.recheck();
    EXPECT_EQ(reports.count(), 1);
    sources.recheck();
    EXPECT_EQ(reports.count(), 1) << "one report per change";

    fake.setAdapterOnline(true);
    fake.setStatus(QStringLiteral("Charging"));
    sources.recheck();
    EXPECT_EQ(reports.count(), 2);

    // Readings by others in between do not swallow a change.
    fake.setCapacity(58);
    // The read in between must not hide the change from the next recheck.
    sources.read();
    sources.recheck();
    EXPECT_EQ(reports.count(), 3);
}

TEST(PowerSupplyChanges, SuppliesThatComeAndGoArePickedUpByTheReread)
{
    FakePowerSupply fake;
    fake.addSupply(QStringLiteral("AC"), FakePowerSupply::adapter(true));
    PLSysfsPowerSources sources(fake.root(), nullptr);
    QSignalSpy reports(&sources, &PLPowerSources::powerSourcesChanged);
    EXPECT_TRUE(sources.read().powerSources.isEmpty());

    fake.addSupply(BAT0, FakePowerSupply::chargeBattery()); // a battery slid in
    // recheck scans the folder, so the battery that was added is found and reported.
    sources.recheck();
    EXPECT_EQ(reports.count(), 1);
    EXPECT_EQ(sources.read().powerSources.size(), 1);

    fake.removeSupply(BAT0);
    // A removed battery is reported as a change as well.
    sources.recheck();
    EXPECT_EQ(reports.count(), 2);
    EXPECT_TRUE(sources.read().powerSources.isEmpty());
}

TEST(PowerSupplyChanges, RereadsEveryFifteenSecondsExceptAsleep)
{
    ClockPin clock;
    FakePowerSupply fake;
    fake.addLaptop(false);
    // The sources stop and restart their re-read timer through this watcher's sleep and wake.
    const std::unique_ptr<PLSleepWake> sleepWake = PLSleepWake::watchingSystemBus();
    PLSysfsPowerSources sources(fake.root(), sleepWake.get());
    QSignalSpy reports(&sources, &PLPowerSources::powerSourcesChanged);

    QTimer *timer = sources.monitor()->rereadTimer();
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 15000);
    EXPECT_FALSE(sources.monitor()->isListeningToKernel()) << "a folder of our own sends no kernel events";

    sleepWake->simulateSleep();
    // Asleep, the 15-second timer is stopped.
    EXPECT_FALSE(timer->isActive());

    sleepWake->simulateWake();
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(reports.count(), 1) << "waking re-reads at once; the estimate starts over";
    EXPECT_EQ(sources.read().timeRemainingEstimate, -1.0);

    // The timer's own firing goes through the periodic re-read.
    fake.setCapacity(40);
    QSignalSpy ticks(&sources, &PLPowerSources::ticked);
    // Emitting tickRequested does what the timer's firing does: one tick, and a report because the
    // capacity changed.
    Q_EMIT sources.monitor()->tickRequested();
    EXPECT_EQ(reports.count(), 2);
    EXPECT_EQ(ticks.count(), 1);
}

// The 15 s re-read costs the hardware a query per file: it reads only what
// moves, and leaves the folder listing and the fixed values to a full scan
// every 20 ticks (or a kernel event).
TEST(PowerSupplyChanges, TheTickRereadsWhatMovesAndRescansEveryTwentyTicks)
{
    FakePowerSupply fake;
    fake.addLaptop(false);
    PLSysfsPowerSources sources(fake.root(), nullptr);
    QSignalSpy reports(&sources, &PLPowerSources::powerSourcesChanged);
    QSignalSpy ticks(&sources, &PLPowerSources::ticked);
    auto fullCharge = [&] {
        return sources.lastReading()
            .batteryProperties.value_or(QVariantMap())
            .value(PLPowerSourceKeys::registryMaxCapacity);
    };
    const QVariant wasFull = fullCharge();

    fake.setCapacity(40);
    fake.setAttribute(BAT0, QStringLiteral("charge_full"), QStringLiteral("4000000"));
    fake.setAttribute(BAT0, QStringLiteral("cycle_count"), QStringLiteral("400"));
    fake.addSupply(QStringLiteral("ups"),
        {{QStringLiteral("type"), QStringLiteral("UPS")}, {QStringLiteral("present"), QStringLiteral("1")},
            {QStringLiteral("status"), QStringLiteral("Discharging")},
            {QStringLiteral("capacity"), QStringLiteral("80")}});
    // The first tick rereads only moving values. The capacity change is reported, while
    // charge_full, cycle_count and the new UPS wait for the full scan.
    sources.tick();
    EXPECT_EQ(reports.count(), 1) << "the charge moved";
    EXPECT_EQ(ticks.count(), 1);
    EXPECT_EQ(fullCharge(), wasFull);
    EXPECT_EQ(sources.lastReading().powerSources.size(), 1);

    // Ticks 2 to kTicksPerRescan - 1 report nothing more.
    for (int tick = 2; tick < PLSysfsPowerSources::kTicksPerRescan; ++tick)
        sources.tick();
    EXPECT_EQ(reports.count(), 1) << "nothing that moves has changed";
    EXPECT_EQ(fullCharge(), wasFull);

    // Tick number kTicksPerRescan is the full scan, which takes in the fixed values and the UPS.
    sources.tick();
    EXPECT_EQ(reports.count(), 2) << "the full scan sees the fixed values and the new supply";
    EXPECT_NE(fullCharge(), wasFull);
    EXPECT_EQ(sources.lastReading().powerSources.size(), 2);
    // Every tick, full scan or not, emits ticked.
    EXPECT_EQ(ticks.count(), PLSysfsPowerSources::kTicksPerRescan);
}

// A kernel "change" event re-reads the values of the supplies it names,
// without a new look at the folder; an event of a supply that the last
// look did not read in full (a battery put back into its bay) brings one.
TEST(PowerSupplyChanges, AChangeEventReadsItsSupplysValuesWithoutARescan)
{
    FakePowerSupply fake;
    fake.addLaptop(false);
    // BAT1 exists but is empty (present 0), so the first scan does not read it in full.
    fake.setAttribute(BAT1, QStringLiteral("type"), QStringLiteral("Battery"));
    fake.setAttribute(BAT1, QStringLiteral("present"), QStringLiteral("0"));
    PLSysfsPowerSources sources(fake.root(), nullptr);
    QSignalSpy reports(&sources, &PLPowerSources::powerSourcesChanged);
    const auto batteries = [&] { return sources.lastReading().powerSources.size(); };
    ASSERT_EQ(batteries(), 1);

    fake.setCapacity(40);
    fake.addSupply(QStringLiteral("ups"),
        {{QStringLiteral("type"), QStringLiteral("UPS")}, {QStringLiteral("present"), QStringLiteral("1")},
            {QStringLiteral("capacity"), QStringLiteral("80")}});
    // followChange takes the supply names from a kernel change event; here only BAT0's values are
    // read again, and 40 % of 4,500 mAh is 1,800.
    sources.followChange({"BAT0"});
    EXPECT_EQ(reports.count(), 1);
    EXPECT_EQ(registry(sources.lastReading()).value(Keys::registryCurrentCapacity).toLongLong(), 1800);
    EXPECT_EQ(batteries(), 1) << "no new look at the folder for a change of values";

    fake.addSupply(BAT1, FakePowerSupply::chargeBattery());
    // BAT1 was not read in full before, so its event brings a full look at the folder, which also
    // finds the UPS.
    sources.followChange({"BAT1"});
    EXPECT_EQ(batteries(), 2) << "the battery put back, and the supply that came meanwhile";
}

TEST(PowerSupplyChanges, AFolderOfOurOwnIsFollowedAsItIsWritten)
{
    FakePowerSupply fake;
    fake.addSupply(QStringLiteral("AC"), FakePowerSupply::adapter(false));
    const std::unique_ptr<PLSleepWake> sleepWake = PLSleepWake::watchingSystemBus();
    PLSysfsPowerSources sources(fake.root(), sleepWake.get());
    QSignalSpy reports(&sources, &PLPowerSources::powerSourcesChanged);

    // Well inside the fifteen seconds of the re-read, which stays for sysfs.
    fake.addSupply(BAT0, FakePowerSupply::chargeBattery());
    // Writes into the folder are picked up within three seconds, well inside the 15-second
    // re-read.
    ASSERT_TRUE(pollUntil([&] { return reports.count() == 1; }, 3000));
    EXPECT_EQ(sources.read().powerSources.size(), 1);

    // The new supply's files are followed too.
    fake.setCapacity(40);
    ASSERT_TRUE(pollUntil([&] { return reports.count() == 2; }, 3000));
    // The 15-second re-read stays in place alongside the following of files.
    EXPECT_EQ(sources.monitor()->rereadTimer()->interval(), 15000);

    // Asleep, nothing is read; waking reads what changed meanwhile.
    sleepWake->simulateSleep();
    fake.setCapacity(39);
    // Half a second asleep: the change is not reported.
    QTest::qWait(500);
    EXPECT_EQ(reports.count(), 2);
    sleepWake->simulateWake();
    // Waking reads at once and reports the capacity that changed during sleep.
    EXPECT_EQ(reports.count(), 3);
}
