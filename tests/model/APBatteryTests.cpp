/*
 * Checks the APBattery model against two kinds of source. CannedPowerSources hands back a fixed
 * PLPowerSourceReading and emits powerSourcesChanged when told to. PLSysfsPowerSources reads a
 * FakePowerSupply folder. Each APBattery owns its source, and the tests keep a raw pointer to it
 * so they can trigger reports or recheck() by hand. Recorder becomes the delegate and also counts
 * valuesDidChange, which lets tests count announcements per refresh and check they arrive on the
 * main thread. Age text depends on PLClock's fixed time, which is cleared again at the end, and
 * LogCapture counts log lines.
 */
#include "APBattery.h"
#include "APMenuBarTitle.h"
#include "FakePowerSupply.h"
#include "LogCapture.h"
#include "PLClock.h"
#include "PLPowerSources.h"
#include "PLSysfsPowerSources.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Keys = PLPowerSourceKeys;

namespace {

// Hands the model whatever reading the test sets.
class CannedPowerSources : public PLPowerSources
{
public:
    // Returned by every read(). Tests change it before report(), or before calling a getter that
    // reads from the source again.
    PLPowerSourceReading next;
    // Counts read() calls, so a test can prove a getter answered from the last reading and did not
    // ask the source again.
    int reads = 0;

    PLPowerSourceReading read() override
    {
        ++reads;
        return next;
    }
    // Emits the signal the model refreshes on. The tests check counts right after this returns, so
    // they expect the refresh to have finished by then.
    void report() { Q_EMIT powerSourcesChanged(); }
};

// Builds a reading with one description typed as the internal battery, the given registry
// properties and an estimate of 3600 seconds.
PLPowerSourceReading batteryReading(const QVariantMap &properties, const QVariantMap &description = {})
{
    PLPowerSourceReading r;
    QVariantMap d = description;
    // Inserted after the copy, so a type given in description is always replaced.
    d.insert(Keys::type, Keys::internalBatteryType);
    r.powerSources = {d};
    r.batteryProperties = properties;
    r.timeRemainingEstimate = 3600;
    return r;
}

// Counts the delegate calls and the model's valuesDidChange signals.
struct Recorder : APBatteryDelegate
{
    int calls = 0;
    int notifications = 0;
    bool allOnMainThread = true;
    APBattery *seen = nullptr;
    // Receives the signal connection. When the Recorder is destroyed, Qt drops the connection with
    // it, so the lambda never increments a dead counter.
    QObject context;

    // Becomes the model's delegate and follows its signal.
    void attach(APBattery *battery)
    {
        battery->setDelegate(this);
        QObject::connect(battery, &APBattery::valuesDidChange, &context, [this] { ++notifications; });
    }

    void batteryValuesDidChange(APBattery *battery) override
    {
        ++calls;
        seen = battery;
        // Becomes false as soon as any call arrives on a thread other than the application's, and
        // stays false after that.
        allOnMainThread
            = allOnMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    }
};

// A model over canned readings; `sources` stays owned by the model.
struct CannedModel
{
    CannedPowerSources *sources = nullptr;
    std::unique_ptr<APBattery> battery;

    // The source and its first reading exist before APBattery is built, because the tests expect
    // the constructor to read from the source at once.
    explicit CannedModel(const PLPowerSourceReading &first)
    {
        auto owned = std::make_unique<CannedPowerSources>();
        owned->next = first;
        sources = owned.get();
        // Ownership passes to the battery. sources keeps pointing at the same object for as long
        // as battery lives.
        battery = std::make_unique<APBattery>(std::move(owned));
    }
    void refresh(const PLPowerSourceReading &reading)
    {
        // next must be set before the signal, since the model reads it in response.
        sources->next = reading;
        sources->report();
    }
};

struct ClockPin
{
    explicit ClockPin(const QDateTime &now)
    {
        // PLClock takes seconds since the epoch as a double, so milliseconds are divided down and
        // the fraction is kept.
        PLClock::setFixedNow(double(now.toMSecsSinceEpoch()) / 1000.0);
    }
    // Restores the live clock when the scope ends, even when an assertion returns early.
    ~ClockPin() { PLClock::setFixedNow(std::nullopt); }
};

// Turns a braced list of key–value pairs into a QVariantMap, so the tests can write maps inline as
// arguments.
QVariantMap props(std::initializer_list<std::pair<const QString, QVariant>> list)
{
    return QVariantMap(list);
}
} // namespace

TEST(APBattery, WithoutAPowerSourceItOnlyLogs)
{
    LogCapture log;
    Recorder recorder;
    PLPowerSourceReading none;
    CannedModel model(none);
    recorder.attach(model.battery.get());
    model.sources->report();

    // The empty reading is read at construction and again on the single report. Neither read
    // reaches the delegate or the signal.
    EXPECT_EQ(log.count(QStringLiteral("No battery installed!")), 2) << "once at creation, once per report";
    EXPECT_EQ(recorder.calls, 0);
    EXPECT_EQ(recorder.notifications, 0);
    EXPECT_FALSE(model.battery->hasBatteryInstalled());
    EXPECT_EQ(model.battery->chargeLevel(), 0);
    EXPECT_EQ(model.battery->health(), 0);
    EXPECT_EQ(model.battery->powerUsageRealtime(), 0);
    EXPECT_EQ(model.battery->timeRemainingEstimate(), 0);
    EXPECT_FALSE(model.battery->getBatteryData().has_value());
    EXPECT_TRUE(model.battery->osxHealth().isNull());
    EXPECT_FALSE(model.battery->manufactureDate().isValid());
}

TEST(APBattery, EveryReportIsOneDelegateCallAndOneNotification)
{
    Recorder recorder;
    const PLPowerSourceReading reading = batteryReading(props({{Keys::registryCycleCount, 3}}));
    CannedModel model(reading);
    recorder.seen = model.battery.get();
    recorder.attach(model.battery.get());
    for (int i = 0; i < 3; ++i)
        model.refresh(reading); // nothing changed, still announced
    EXPECT_EQ(recorder.calls, 3);
    EXPECT_EQ(recorder.notifications, 3);
    EXPECT_TRUE(recorder.allOnMainThread);
    EXPECT_EQ(recorder.seen, model.battery.get());

    // Once the delegate is cleared, a further refresh must leave the call count at 3.
    model.battery->setDelegate(nullptr);
    model.refresh(reading);
    EXPECT_EQ(recorder.calls, 3);
}

// Asked on every refresh by the title, the rules and the recorder: it must
// not cost a reading of its own.
TEST(APBattery, HasABatteryAnswersFromTheLastReadingWithoutReading)
{
    CannedModel model(batteryReading(props({})));
    // Reads made so far, all during construction. The getters below must not add to this count.
    const int reads = model.sources->reads;
    EXPECT_TRUE(model.battery->hasBatteryInstalled());
    model.sources->next = PLPowerSourceReading(); // the battery is gone…
    EXPECT_TRUE(model.battery->hasBatteryInstalled()) << "…but no report said so yet";
    EXPECT_EQ(model.sources->reads, reads);
    // Only a report makes the model take the empty reading.
    model.sources->report();
    EXPECT_FALSE(model.battery->hasBatteryInstalled());
}

TEST(APBattery, ChargeLevelRules)
{
    struct Case
    {
        const char *name;
        QVariantMap description;
        qint64 current, max;
        bool charging;
        double expected;
    };
    // If the description has currentCapacity 57, the level is 0.57 whatever the registry says.
    // Otherwise it is current over max, so 4999/5000 = 0.9998. A full battery that is charging
    // reads as float 0.99 widened to double, not 1.0. A max of 0 gives 0.
    const Case cases[] = {
        {"description wins", props({{Keys::currentCapacity, 57}}), 1000, 5000, false, 0.57},
        {"full and charging", {}, 5000, 5000, true, double(0.99f)},
        {"full", {}, 5000, 5000, false, 1.0},
        {"nearly full", {}, 4999, 5000, true, 0.9998},
        {"no charge", {}, 0, 5000, false, 0.0},
        {"no full capacity", {}, 5000, 0, false, 0.0},
    };
    for (const Case &c : cases) {
        CannedModel model(
            batteryReading(props({{Keys::registryCurrentCapacity, c.current},
                               {Keys::registryMaxCapacity, c.max}, {Keys::registryIsCharging, c.charging}}),
                c.description));
        EXPECT_DOUBLE_EQ(model.battery->chargeLevel(), c.expected) << c.name;
    }
}

TEST(APBattery, HealthTemperatureWattsAndVoltage)
{
    struct Case
    {
        QVariantMap properties;
        double health, celsius, fahrenheit, watts;
        qint64 voltage;
    };
    // Health is max over design: 4500/5000 = 0.9 and 5500/5000 = 1.1, with no cap, and a design of
    // 0 gives 0. Temperature is in hundredths, so 3012 is 30.12 °C. Fahrenheit multiplies by 1.8
    // as a float, which is why 30 °C expects 85.99999856948853 rather than 86. Watts are 12000 ×
    // 1500 / 1,000,000 = 18.0, whatever the sign of the amperage.
    const Case cases[] = {
        {props({{Keys::registryDesignCapacity, 5000}, {Keys::registryMaxCapacity, 4500}}), 0.9, 0, 0, 0, 0},
        {props({{Keys::registryDesignCapacity, 0}, {Keys::registryMaxCapacity, 4500}}), 0, 0, 0, 0, 0},
        {props({{Keys::registryDesignCapacity, 5000}, {Keys::registryMaxCapacity, 5500}}), 1.1, 0, 0, 0, 0},
        {props({{Keys::registryTemperature, 3012}}), 0, 30.12, 30.12 * double(1.8f) + 32, 0, 0},
        {props({{Keys::registryTemperature, 3000}}), 0, 30.0, 85.99999856948853, 0, 0},
        {props({{Keys::registryVoltage, 12000}, {Keys::registryAmperage, -1500}}), 0, 0, 0, 18.0, 12000},
        {props({{Keys::registryVoltage, 12000}, {Keys::registryAmperage, 1500}}), 0, 0, 0, 18.0, 12000},
    };
    for (const Case &c : cases) {
        CannedModel model(batteryReading(c.properties));
        const APBattery &b = *model.battery;
        EXPECT_DOUBLE_EQ(b.health(), c.health);
        EXPECT_DOUBLE_EQ(b.temperatureCelsius(), c.celsius);
        EXPECT_DOUBLE_EQ(b.temperatureFahrenheit(), c.fahrenheit);
        EXPECT_DOUBLE_EQ(b.powerUsageWatts(), c.watts);
        EXPECT_EQ(b.voltage(), c.voltage);
    }
}

TEST(APBattery, PowerUsageRealtime)
{
    struct Case
    {
        std::optional<qint64> instant;
        double expected;
    };
    // Instant amperage passes through as read, except that 65000 is expected as 535. A reading
    // without the key gives 0.
    for (const Case c : {Case {65000, 535}, Case {60000, 60000}, Case {-800, -800}, Case {std::nullopt, 0}}) {
        QVariantMap p;
        if (c.instant)
            p.insert(Keys::registryInstantAmperage, *c.instant);
        CannedModel model(batteryReading(p));
        EXPECT_EQ(model.battery->powerUsageRealtime(), c.expected) << c.instant.value_or(-1);
    }

    // Each call reads afresh, and the description it brings along.
    CannedModel model(
        batteryReading(props({{Keys::registryInstantAmperage, -800}}), props({{Keys::currentCapacity, 50}})));
    // Only next changes and no report is sent. powerUsageRealtime must therefore read the source
    // itself, and the description that read brings in then gives the level 49 → 0.49.
    model.sources->next = batteryReading(
        props({{Keys::registryInstantAmperage, -900}}), props({{Keys::currentCapacity, 49}}));
    EXPECT_EQ(model.battery->powerUsageRealtime(), -900);
    EXPECT_DOUBLE_EQ(model.battery->chargeLevel(), 0.49);
}

TEST(APBattery, EstimateFlags)
{
    struct Case
    {
        double estimate;
        bool connected;
    };
    // The estimate passes through unchanged. Only -2.0 counts as connected to a power source;
    // -1.0, 0 and a positive 5400 seconds do not.
    for (const Case c : {Case {-2.0, true}, Case {-1.0, false}, Case {5400, false}, Case {0, false}}) {
        PLPowerSourceReading r = batteryReading({});
        r.timeRemainingEstimate = c.estimate;
        CannedModel model(r);
        EXPECT_EQ(model.battery->timeRemainingEstimate(), c.estimate);
        EXPECT_EQ(model.battery->isConnectedToPowerSource(), c.connected) << c.estimate;
    }
}

TEST(APBattery, DescriptionsAndHealthText)
{
    PLPowerSourceReading r = batteryReading({});
    QVariantMap first {{Keys::type, Keys::internalBatteryType}, {Keys::currentCapacity, 30},
        {Keys::healthCondition, QStringLiteral("Good")}};
    QVariantMap second {{Keys::type, Keys::internalBatteryType}, {Keys::currentCapacity, 80},
        {Keys::healthCondition, QStringLiteral("Overheat")}};
    r.powerSources = {first, second};
    CannedModel model(r);
    EXPECT_DOUBLE_EQ(model.battery->chargeLevel(), 0.8) << "the last internal battery wins";
    EXPECT_EQ(model.battery->osxHealth(), QStringLiteral("Good")) << "the first power source's health";

    // A UPS alone: the internal battery's description stays; the health is the UPS's.
    r.powerSources = {QVariantMap {{Keys::type, Keys::upsType}, {Keys::currentCapacity, 10}}};
    model.refresh(r);
    EXPECT_DOUBLE_EQ(model.battery->chargeLevel(), 0.8);
    EXPECT_TRUE(model.battery->osxHealth().isNull());
}

TEST(APBattery, MissingBatteryPropertiesClearTheFields)
{
    Recorder recorder;
    CannedModel model(
        batteryReading(props({{Keys::registryCycleCount, 300}, {Keys::registryTemperature, 3000},
            {Keys::registryManufactureDate, 0x4A4F}, {Keys::registryIsCharging, true}})));
    recorder.seen = model.battery.get();
    recorder.attach(model.battery.get());
    EXPECT_EQ(model.battery->cycles(), 300u);

    PLPowerSourceReading upsOnly;
    upsOnly.powerSources = {QVariantMap {{Keys::type, Keys::upsType}}};
    // This reading has no internal battery and no registry properties. Every cached figure must
    // fall to zero, null or invalid.
    model.refresh(upsOnly);
    EXPECT_EQ(model.battery->cycles(), 0u);
    EXPECT_EQ(model.battery->temperatureFahrenheit(), 0);
    EXPECT_FALSE(model.battery->isCharging());
    EXPECT_FALSE(model.battery->manufactureDate().isValid());
    EXPECT_TRUE(model.battery->ageTimeString().isNull());
    EXPECT_EQ(recorder.calls, 1) << "still announced";
    EXPECT_EQ(recorder.notifications, 1) << "still announced";
}

TEST(APBattery, ManufactureDateAtLocalMidnight)
{
    EXPECT_FALSE(APBattery::manufactureDateFromInteger(0).isValid());
    const QDateTime date = APBattery::manufactureDateFromInteger(0x4A4F);
    EXPECT_EQ(date, QDateTime(QDate(2017, 2, 15), QTime(0, 0)));
    // The date must be a local-time midnight, so it compares equal to a QDateTime built from a
    // QDate and a QTime in whatever zone the machine uses.
    EXPECT_EQ(date.timeSpec(), Qt::LocalTime);

    // The values pack year, month and day as year << 9 | month << 5 | day. Each combination below
    // must give an invalid QDateTime.
    const quint64 impossible[] = {
        (37u << 9) | (2 << 5) | 30, // 30 February
        (37u << 9) | (0 << 5) | 15, // month 0
        (37u << 9) | (13 << 5) | 1, // month 13
        (37u << 9) | (5 << 5) | 0, // day 0
        quint64(1) << 60, // no such year
    };
    for (quint64 value : impossible)
        EXPECT_FALSE(APBattery::manufactureDateFromInteger(value).isValid()) << value;
}

TEST(APBattery, AgeText)
{
    const QDateTime now(QDate(2024, 6, 15), QTime(12, 0));
    // Pins PLClock at noon on 15 June 2024 for the rest of the test, so the ages below are
    // measured from that fixed now.
    ClockPin clock(now);
    struct Case
    {
        QDateTime made;
        QString expected;
    };
    // Under an hour gives a null string and under a day gives "Brand new". Longer ages show a unit
    // with a tenths figure: 3 days 12 hours is 3.5 days, and 2 years 6 months is 2.5 years. A
    // future date and an invalid date both give null.
    const Case cases[] = {
        {now.addSecs(-30 * 60), QString()},
        {now.addSecs(-5 * 3600), QStringLiteral("Brand new")},
        {now.addDays(-3).addSecs(-12 * 3600), QStringLiteral("3.5 days")},
        {now.addDays(-4).addSecs(-23 * 3600), QStringLiteral("4.10 days")},
        {now.addMonths(-1).addDays(-29), QStringLiteral("1.10 months")},
        {now.addYears(-3), QStringLiteral("3.0 years")},
        {now.addYears(-2).addMonths(-6), QStringLiteral("2.5 years")},
        {now.addYears(-2).addMonths(-3), QStringLiteral("2.2 years")}, // 2.5 tenths: halves go to even
        {now.addYears(-1).addMonths(-9), QStringLiteral("1.8 years")}, // 7.5 tenths
        {now.addSecs(3600), QString()},
        {QDateTime(), QString()},
    };
    for (const Case &c : cases) {
        const QString text = APBattery::timeStringFromDate(c.made);
        EXPECT_EQ(text, c.expected) << qPrintable(c.made.toString(Qt::ISODate));
        // Null and empty are kept apart: an empty string where null is expected fails here.
        EXPECT_EQ(text.isNull(), c.expected.isNull());
    }

    // Through a refresh: a battery made 15 February 2017.
    CannedModel model(batteryReading(props({{Keys::registryManufactureDate, 0x4A4F}})));
    // From 15 February 2017 to the pinned 15 June 2024 is 7 years 4 months, about 7.33, shown as
    // 7.3. The clock is still pinned because the ClockPin lives to the end of the test.
    EXPECT_EQ(model.battery->ageTimeString(), QStringLiteral("7.3 years"));
}

// --- On a fake power_supply folder ----------------------------------------

TEST(APBatteryOnSysfs, ReadsALaptop)
{
    // Pinned exactly two years after the 2022-03-14 manufacture date asserted below, so the age
    // reads 2.0 years.
    PLClock::setFixedNow(double(QDateTime(QDate(2024, 3, 14), QTime(12, 0)).toSecsSinceEpoch()));
    FakePowerSupply fake;
    fake.addLaptop(false);
    APBattery battery(std::make_unique<PLSysfsPowerSources>(fake.root(), nullptr));

    EXPECT_TRUE(battery.hasBatteryInstalled());
    EXPECT_DOUBLE_EQ(battery.chargeLevel(), 0.57);
    EXPECT_DOUBLE_EQ(battery.health(), 0.9);
    EXPECT_EQ(battery.maxCapacity(), 5000u);
    EXPECT_EQ(battery.maxCharge(), 4500u);
    // 2565 equals 0.57 × 4500. maxCapacity is the design figure of 5000, which makes health
    // 4500/5000 = 0.9.
    EXPECT_EQ(battery.currentCharge(), 2565u);
    EXPECT_EQ(battery.cycles(), 312u);
    EXPECT_DOUBLE_EQ(battery.temperatureCelsius(), 30.1);
    EXPECT_EQ(battery.voltage(), 11400);
    // 11.4 V times 1.2 A. The realtime figure shows the same current as -1200 while the laptop is
    // not charging.
    EXPECT_NEAR(battery.powerUsageWatts(), 11.4 * 1.2, 1e-4);
    EXPECT_EQ(battery.powerUsageRealtime(), -1200);
    EXPECT_EQ(battery.manufactureDate(), QDateTime(QDate(2022, 3, 14), QTime(0, 0)));
    EXPECT_EQ(battery.ageTimeString(), QStringLiteral("2.0 years"));
    EXPECT_EQ(battery.osxHealth(), QStringLiteral("Good"));
    EXPECT_FALSE(battery.isCharging());
    EXPECT_FALSE(battery.isConnectedToPowerSource());
    // Hours left are the current charge over the current, 2565 / 1200 = 2.1375 h, which is 7695
    // seconds.
    EXPECT_DOUBLE_EQ(battery.timeRemainingEstimate(), 2565.0 / 1200.0 * 3600.0);
    PLClock::setFixedNow(std::nullopt);
}

TEST(APBatteryOnSysfs, AChangedFileIsOneRefresh)
{
    PLClock::setFixedNow(1'700'000'000.0);
    FakePowerSupply fake;
    fake.addLaptop(false);
    auto owned = std::make_unique<PLSysfsPowerSources>(fake.root(), nullptr);
    PLSysfsPowerSources *sources = owned.get();
    APBattery battery(std::move(owned));
    Recorder recorder;
    recorder.seen = &battery;
    recorder.attach(&battery);

    sources->recheck(); // the periodic re-read, driven by hand
    EXPECT_EQ(recorder.calls, 0) << "nothing changed, nothing to tell";

    // Two files change before a single recheck, and the test expects one refresh and one
    // announcement for both.
    fake.setAdapterOnline(true);
    fake.setStatus(QStringLiteral("Charging"));
    sources->recheck();
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_EQ(recorder.notifications, 1);
    EXPECT_TRUE(recorder.allOnMainThread);
    EXPECT_TRUE(battery.isCharging());
    EXPECT_TRUE(battery.isConnectedToPowerSource());

    // A recheck that finds the files unchanged must announce nothing.
    sources->recheck();
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_EQ(recorder.notifications, 1);
    // recorder is declared after battery, so it is destroyed first. Clearing the delegate leaves
    // the battery with no pointer to it.
    battery.setDelegate(nullptr);
    PLClock::setFixedNow(std::nullopt);
}

// A battery taken out of a running laptop: one refresh, after which the
// model knows no battery and no figure of it; put back, it reads again.
TEST(APBatteryOnSysfs, ABatteryTakenOutLeavesNoFigureBehind)
{
    PLClock::setFixedNow(1'700'000'000.0);
    LogCapture log;
    FakePowerSupply fake;
    fake.addLaptop(false);
    fake.setCapacity(64);
    auto owned = std::make_unique<PLSysfsPowerSources>(fake.root(), nullptr);
    PLSysfsPowerSources *sources = owned.get();
    APBattery battery(std::move(owned));
    Recorder recorder;
    recorder.attach(&battery);
    ASSERT_TRUE(battery.hasChargeLevel());
    ASSERT_NEAR(battery.chargeLevel(), 0.64, 0.005);

    // With BAT0 removed, no supply is left. The recheck must announce once, log "No battery
    // installed!" once and drop every figure to zero or empty.
    fake.removeSupply(QStringLiteral("BAT0"));
    sources->recheck();
    EXPECT_EQ(recorder.calls, 1) << "the views hear that the battery is gone";
    EXPECT_EQ(recorder.notifications, 1);
    EXPECT_EQ(log.count(QStringLiteral("No battery installed!")), 1);
    EXPECT_FALSE(battery.hasBatteryInstalled());
    EXPECT_FALSE(battery.hasChargeLevel());
    EXPECT_EQ(battery.chargeLevel(), 0);
    EXPECT_FALSE(battery.hasHealth());
    EXPECT_EQ(battery.currentCharge(), 0u);
    EXPECT_EQ(battery.cycles(), 0u);
    EXPECT_TRUE(battery.batteryInfoDict().isEmpty());
    EXPECT_TRUE(battery.osxHealth().isNull());

    sources->recheck();
    EXPECT_EQ(recorder.calls, 1) << "still none: nothing more to tell";

    // Put back with a different capacity, so the new reading can be told apart from the one before
    // removal.
    fake.addSupply(QStringLiteral("BAT0"), FakePowerSupply::chargeBattery());
    fake.setCapacity(30);
    sources->recheck();
    EXPECT_EQ(recorder.calls, 2);
    EXPECT_TRUE(battery.hasBatteryInstalled());
    EXPECT_NEAR(battery.chargeLevel(), 0.30, 0.005);
    battery.setDelegate(nullptr);
    PLClock::setFixedNow(std::nullopt);
}

TEST(APBatteryOnSysfs, BrokenFilesReadAsZero)
{
    LogCapture log;
    FakePowerSupply fake;
    fake.addSupply(QStringLiteral("BAT0"), FakePowerSupply::chargeBattery());
    // Nine numeric attributes are set to text that is not a number. Every numeric getter must then
    // read 0, and the estimate -1.0.
    for (const char *attribute : {"charge_full", "charge_full_design", "charge_now", "capacity", "temp",
             "voltage_now", "current_now", "cycle_count", "manufacture_year"})
        fake.setAttribute(QStringLiteral("BAT0"), QLatin1String(attribute), QStringLiteral("garbage"));
    APBattery battery(std::make_unique<PLSysfsPowerSources>(fake.root(), nullptr));
    // Two reads beyond the one at construction. The count of nine log lines therefore proves each
    // bad file is logged once however often it is read.
    battery.powerUsageRealtime();
    battery.update();

    EXPECT_TRUE(battery.hasBatteryInstalled());
    EXPECT_EQ(battery.chargeLevel(), 0);
    EXPECT_EQ(battery.health(), 0);
    EXPECT_EQ(battery.temperatureCelsius(), 0);
    EXPECT_EQ(battery.powerUsageWatts(), 0);
    EXPECT_EQ(battery.powerUsageRealtime(), 0);
    EXPECT_EQ(battery.cycles(), 0u);
    EXPECT_FALSE(battery.manufactureDate().isValid());
    EXPECT_EQ(battery.timeRemainingEstimate(), -1.0);
    EXPECT_EQ(log.count(QStringLiteral("Ignoring power supply attribute")), 9)
        << "once per file, not per read";
}

// What a hostile or broken machine shows: each odd set of files gives an
// honest level (or none), a plausible health and a title that raises no
// false alarm, with a clean log line where something was ignored.
TEST(APBatteryOnSysfs, OddValuesGiveAnHonestLevelHealthAndTitle)
{
    using Attributes = FakePowerSupply::Attributes;
    // Both helpers take the attributes by value and return an edited copy, so the shared charge
    // and ups sets stay unchanged from case to case.
    auto without = [](Attributes attributes, std::initializer_list<const char *> names) {
        for (const char *name : names)
            attributes.remove(QLatin1String(name));
        return attributes;
    };
    auto with = [](Attributes attributes, const Attributes &changes) {
        for (auto it = changes.begin(); it != changes.end(); ++it)
            attributes.insert(it.key(), it.value());
        return attributes;
    };
    using Breakage = FakePowerSupply::Breakage;
    const Attributes charge = FakePowerSupply::chargeBattery();
    const Attributes ups {{QStringLiteral("type"), QStringLiteral("UPS")},
        {QStringLiteral("status"), QStringLiteral("Discharging")}};
    // Each case gives the supplies to create, the expected percent level or none, and the health,
    // where 0 means none. It also gives the menu bar text, an optional log fragment expected
    // exactly once, and breakages applied to BAT0's files.
    const struct Case
    {
        const char *name;
        QList<std::pair<QString, Attributes>> supplies;
        std::optional<int> level; // percent; none: unknown
        double health;
        const char *title;
        const char *logFragment = nullptr;
        QList<std::pair<QString, FakePowerSupply::Breakage>> broken = {}; // BAT0's attributes
    } cases[] = {
        {"charge_now without capacity or charge_full",
            {{QStringLiteral("BAT0"), without(charge, {"capacity", "charge_full"})}}, 51, 0, "51%"},
        {"charge_now alone",
            {{QStringLiteral("BAT0"), without(charge, {"capacity", "charge_full", "charge_full_design"})}},
            std::nullopt, 0, ""},
        {"energy figures beside charge_now",
            {{QStringLiteral("BAT0"),
                with(without(charge, {"capacity", "charge_full"}),
                    {{QStringLiteral("energy_now"), QStringLiteral("40000000")},
                        {QStringLiteral("energy_full"), QStringLiteral("50000000")}})}},
            80, 0, "80%"},
        {"a UPS alone, with its percentage",
            {{QStringLiteral("ups"), with(ups, {{QStringLiteral("capacity"), QStringLiteral("64")}})}}, 64, 0,
            "64%"},
        {"a UPS alone, without a percentage", {{QStringLiteral("ups"), ups}}, std::nullopt, 0, ""},
        {"two batteries, one without a design capacity",
            {{QStringLiteral("BAT0"), charge},
                {QStringLiteral("BAT1"), without(charge, {"charge_full_design"})}},
            57, 0, "57%"},
        {"a full charge 100 times the design",
            {{QStringLiteral("BAT0"),
                with(charge, {{QStringLiteral("charge_full"), QStringLiteral("450000000")}})}},
            57, 1.5, "57%", "its health is shown as 150 %"},
        {"a design voltage of 1 µV on an energy battery",
            {{QStringLiteral("BAT0"),
                with(FakePowerSupply::energyBattery(),
                    {{QStringLiteral("voltage_min_design"), QStringLiteral("1")}})}},
            80, 0.9, "80%"},
        {"control bytes in the health text",
            {{QStringLiteral("BAT0"),
                with(charge, {{QStringLiteral("health"), QStringLiteral("Good\x1b[31m\u202eBad")}})}},
            57, 0.9, "57%", "BAT0/health: not text (\"Good\\x1b[31m\\xe2\\x80\\xaeBad\")"},
        {"a FIFO for capacity", {{QStringLiteral("BAT0"), charge}}, 57, 0.9, "57%",
            "BAT0/capacity: not a regular file", {{QStringLiteral("capacity"), Breakage::Fifo}}},
        // Only the full charge can be read: that is no level, and no 0 %.
        {"capacity and charge_now from /dev/zero", {{QStringLiteral("BAT0"), charge}}, std::nullopt, 0.9, "",
            "BAT0/charge_now: not a regular file",
            {{QStringLiteral("capacity"), Breakage::DevZero},
                {QStringLiteral("charge_now"), Breakage::DevZero}}},
        {"capacity and charge_now 1 GB of zeros", {{QStringLiteral("BAT0"), charge}}, std::nullopt, 0.9, "",
            "BAT0/capacity: not a number",
            {{QStringLiteral("capacity"), Breakage::Huge}, {QStringLiteral("charge_now"), Breakage::Huge}}},
        {"capacity a FIFO, charge_now a link to nowhere", {{QStringLiteral("BAT0"), charge}}, std::nullopt,
            0.9, "", "BAT0/charge_now: unreadable",
            {{QStringLiteral("capacity"), Breakage::Fifo},
                {QStringLiteral("charge_now"), Breakage::Dangling}}},
        {"capacity and charge_now gone",
            {{QStringLiteral("BAT0"), without(charge, {"capacity", "charge_now"})}}, std::nullopt, 0.9, ""},
        // A design capacity of 0 gives no health, not a health of 0 %.
        {"a design capacity of 0",
            {{QStringLiteral("BAT0"),
                with(charge, {{QStringLiteral("charge_full_design"), QStringLiteral("0")}})}},
            57, 0, "57%"},
        {"a low battery",
            {{QStringLiteral("BAT0"), with(charge, {{QStringLiteral("capacity"), QStringLiteral("4")}})}}, 4,
            0.9, "4%"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh log and fake folder per case, so log counts and files do not carry over.
        LogCapture log;
        FakePowerSupply fake;
        for (const auto &[name, attributes] : c.supplies)
            fake.addSupply(name, attributes);
        for (const auto &[attribute, breakage] : c.broken)
            fake.breakAttribute(QStringLiteral("BAT0"), attribute, breakage);
        // Breakages are applied before the model exists, so its very first reading already sees
        // them.
        APBattery battery(std::make_unique<PLSysfsPowerSources>(fake.root(), nullptr));

        ASSERT_TRUE(battery.hasBatteryInstalled());
        EXPECT_EQ(battery.hasChargeLevel(), c.level.has_value());
        EXPECT_NEAR(battery.chargeLevel(), c.level.value_or(0) / 100.0, 1e-9);
        EXPECT_NEAR(battery.health(), c.health, 1e-3);
        EXPECT_EQ(battery.hasHealth(), c.health > 0);
        // A sanity ceiling: whatever the files hold, the reported capacity must stay under a
        // million.
        EXPECT_LT(battery.maxCapacity(), 1'000'000u) << "no absurd capacity";
        EXPECT_TRUE(battery.osxHealth().isNull() || battery.osxHealth() == QStringLiteral("Good"));

        APMenuBarTitleInputs inputs;
        inputs.showTimeInMenuBar = true;
        inputs.usePercentages = true;
        inputs.redIcon = true;
        inputs.hasBatteryInstalled = battery.hasBatteryInstalled();
        inputs.chargeLevel = battery.chargeLevel();
        inputs.hasChargeLevel = battery.hasChargeLevel();
        inputs.timeRemainingEstimate = battery.timeRemainingEstimate();
        // Time, percentages and the red icon are all switched on. The expected text is still only
        // the percent, or empty when the level is unknown.
        const APMenuBarTitle title = APMenuBarTitle::fromInputs(inputs);
        EXPECT_EQ(title.text, QString::fromUtf8(c.title));
        // Red only at a known level of 5 % or less, as in the 4 % case. An unknown level must
        // never turn the title red.
        EXPECT_EQ(title.isRed, c.level && *c.level <= 5);

        if (c.logFragment) {
            EXPECT_EQ(log.count(QString::fromUtf8(c.logFragment)), 1) << qPrintable(log.lines().join(u'\n'));
        }
        // No logged line may hold a character below 0x20, so control bytes read from files must
        // reach the log escaped.
        for (const QString &line : log.lines())
            EXPECT_FALSE(std::any_of(line.cbegin(), line.cend(), [](QChar ch) {
                return ch.unicode() < 0x20;
            })) << qPrintable(line);
    }
}
