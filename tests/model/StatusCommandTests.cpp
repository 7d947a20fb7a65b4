/*
 * Runs the built app named by the AMPORA_APP environment variable as a child process and checks
 * what `--status` prints, in JSON and as text. Each test first builds a FakePowerSupply tree and,
 * where the title matters, writes menu-bar preferences through setTitleSettings. Only then does it
 * start the app, so every run sees the supplies and settings as they stand at that moment. runApp
 * collects the exit code and raw output. statusJson adds the JSON flags and parses the result, and
 * allKeys is the fixed key set every JSON answer must carry, compared after sorting.
 */
#include "FakePowerSupply.h"
#include "MWPreferences.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

// `Ampora --status` as a user runs it: the built app, a fake power_supply
// folder and a settings file of its own.
namespace {
// exitCode stays -1 both for a run that did not finish in time and for one that crashed, so any
// test asserting exit code 0 fails in either case.
struct AppRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Blocks for up to 60 seconds. If the program never starts or never finishes, the returned AppRun
// has exitCode -1 and empty output.
AppRun runApp(const QStringList &arguments)
{
    QProcess process;
    process.start(qEnvironmentVariable("AMPORA_APP"), arguments);
    AppRun run;
    if (!process.waitForFinished(60000))
        return run;
    // exitCode() only means something after a normal exit, so a crash is folded into -1 like a
    // timeout.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT cannot return from a function with a
// value. On a bad run the test keeps going with the empty object Qt gives for unparsable text, and
// the later key checks fail.
QJsonObject statusJson()
{
    const AppRun run = runApp({QStringLiteral("--status"), QStringLiteral("--json")});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << run.out.constData();
    return document.object();
}

// Every key of the output, which callers rely on, sorted.
QStringList allKeys()
{
    QStringList keys {
        QStringLiteral("hasBatteryInstalled"),
        QStringLiteral("chargeLevel"),
        QStringLiteral("health"),
        QStringLiteral("powerUsageRealtime"),
        QStringLiteral("isCharging"),
        QStringLiteral("isFullyCharged"),
        QStringLiteral("isConnectedToPowerSource"),
        QStringLiteral("timeRemainingEstimate"),
        QStringLiteral("timeToFull"),
        QStringLiteral("cycles"),
        QStringLiteral("maxCapacity"),
        QStringLiteral("maxCharge"),
        QStringLiteral("currentCharge"),
        QStringLiteral("temperatureCelsius"),
        QStringLiteral("temperatureFahrenheit"),
        QStringLiteral("manufactureDate"),
        QStringLiteral("ageTimeString"),
        QStringLiteral("powerUsageWatts"),
        QStringLiteral("voltage"),
        QStringLiteral("osxHealth"),
        QStringLiteral("title"),
        QStringLiteral("titleIsRed"),
        QStringLiteral("batteries"),
    };
    // Sorted so that the comparison with sortedKeys ignores the order in which the app writes its
    // keys.
    keys.sort();
    return keys;
}

QStringList sortedKeys(const QJsonObject &o)
{
    QStringList keys = o.keys();
    keys.sort();
    return keys;
}

// Turns the time title on and the red icon on, and chooses percent or time mode. With
// usePercentages false a discharging laptop is titled "02:08", with true it is titled "57%". The
// red icon setting lets titleIsRed become true at low charge.
void setTitleSettings(bool usePercentages)
{
    MWPreferences preferences(MWPreferences::defaultSettingsPath());
    preferences.setShowTimeInMenuBar(true);
    preferences.setUsePercentages(usePercentages);
    preferences.setRedIcon(true);
}
} // namespace

// The laptop from addLaptop(false) holds 2565 of 4500 mAh, with 5000 mAh design capacity, drawing
// 1200 mA. So chargeLevel is 2565/4500 = 0.57 and health is 4500/5000 = 0.9. The time left is
// 2565/1200 h = 7695 s, which is 2 h 8 min and gives the title "02:08".
TEST(StatusCommand, JsonOfALaptop)
{
    // Checked first, so a missing app path fails here with a clear message instead of as a -1 exit
    // code in every later test.
    ASSERT_FALSE(qEnvironmentVariable("AMPORA_APP").isEmpty());
    FakePowerSupply fake;
    fake.addLaptop(false);
    setTitleSettings(false);

    const QJsonObject o = statusJson();
    EXPECT_EQ(sortedKeys(o), allKeys());

    EXPECT_TRUE(o.value(QStringLiteral("hasBatteryInstalled")).toBool());
    EXPECT_DOUBLE_EQ(o.value(QStringLiteral("chargeLevel")).toDouble(), 0.57);
    EXPECT_DOUBLE_EQ(o.value(QStringLiteral("health")).toDouble(), 0.9);
    // powerUsageRealtime is negative while discharging: the laptop draws 1200 mA.
    EXPECT_EQ(o.value(QStringLiteral("powerUsageRealtime")).toDouble(), -1200);
    EXPECT_FALSE(o.value(QStringLiteral("isConnectedToPowerSource")).toBool());
    EXPECT_NEAR(o.value(QStringLiteral("timeRemainingEstimate")).toDouble(), 7695, 1e-6);
    EXPECT_TRUE(o.value(QStringLiteral("timeToFull")).isNull()) << "not charging";
    EXPECT_EQ(o.value(QStringLiteral("cycles")).toInt(), 312);
    EXPECT_EQ(o.value(QStringLiteral("maxCapacity")).toInt(), 5000);
    EXPECT_EQ(o.value(QStringLiteral("maxCharge")).toInt(), 4500);
    EXPECT_EQ(o.value(QStringLiteral("currentCharge")).toInt(), 2565);
    EXPECT_DOUBLE_EQ(o.value(QStringLiteral("temperatureCelsius")).toDouble(), 30.1);
    EXPECT_EQ(o.value(QStringLiteral("manufactureDate")).toString(), QStringLiteral("2022-03-14"));
    EXPECT_TRUE(o.value(QStringLiteral("ageTimeString")).isString());
    EXPECT_EQ(o.value(QStringLiteral("voltage")).toInt(), 11400);
    EXPECT_EQ(o.value(QStringLiteral("osxHealth")).toString(), QStringLiteral("Good"));
    EXPECT_EQ(o.value(QStringLiteral("title")).toString(), QStringLiteral("02:08")) << "time mode, 7,695 s";
    EXPECT_FALSE(o.value(QStringLiteral("titleIsRed")).toBool());
    // One battery: the array holds it alone, with the same figures.
    const QJsonArray batteries = o.value(QStringLiteral("batteries")).toArray();
    ASSERT_EQ(batteries.size(), 1);
    const QJsonObject only = batteries.first().toObject();
    EXPECT_EQ(only.value(QStringLiteral("name")).toString(), QStringLiteral("BAT0"));
    // QJsonValue equality also compares type, so the battery entry must carry the same kind of
    // value as the top level, not just an equal number.
    for (const char *key : {"chargeLevel", "health", "cycles", "maxCapacity", "maxCharge", "currentCharge",
             "voltage", "powerUsageRealtime", "temperatureCelsius"})
        EXPECT_EQ(only.value(QLatin1String(key)), o.value(QLatin1String(key))) << key;
}

// Two batteries, as on laptops with an internal and a swappable one: the
// top-level keys stay the pair taken together, and `batteries` holds each
// under its kernel name, with null for what one of them does not report.
TEST(StatusCommand, TwoBatteriesEachOnItsOwn)
{
    FakePowerSupply fake;
    fake.addLaptop(false);
    // BAT1 starts from the stock charge battery, so any attribute not overridden here, such as the
    // voltage, stays as in BAT0.
    FakePowerSupply::Attributes second = FakePowerSupply::chargeBattery();
    second[QStringLiteral("status")] = QStringLiteral("Unknown");
    second[QStringLiteral("capacity")] = QStringLiteral("80");
    // Figures are written in µAh: 2000000 shows up as maxCapacity 2000.
    second[QStringLiteral("charge_full_design")] = QStringLiteral("2000000");
    second[QStringLiteral("charge_full")] = QStringLiteral("1900000");
    second[QStringLiteral("charge_now")] = QStringLiteral("1520000");
    second[QStringLiteral("current_now")] = QStringLiteral("0");
    second[QStringLiteral("cycle_count")] = QStringLiteral("40");
    // Without temp, BAT1 must report temperatureCelsius as null, which the expected table gives as
    // a default QJsonValue.
    second.remove(QStringLiteral("temp"));
    fake.addSupply(QStringLiteral("BAT1"), second);
    setTitleSettings(true);

    const QJsonObject o = statusJson();
    EXPECT_EQ(sortedKeys(o), allKeys());
    // Top-level charge figures are the sums over both batteries.
    EXPECT_EQ(o.value(QStringLiteral("currentCharge")).toInt(), 2565 + 1520);
    EXPECT_EQ(o.value(QStringLiteral("maxCharge")).toInt(), 4500 + 1900);
    EXPECT_EQ(o.value(QStringLiteral("maxCapacity")).toInt(), 5000 + 2000);
    // 4085/6400 is about 0.638, so the expected 0.64 is that figure at two decimals.
    EXPECT_DOUBLE_EQ(o.value(QStringLiteral("chargeLevel")).toDouble(), 0.64) << "4,085 of 6,400 mAh";

    const QJsonArray batteries = o.value(QStringLiteral("batteries")).toArray();
    ASSERT_EQ(batteries.size(), 2);
    struct Expected
    {
        const char *name;
        double chargeLevel, health;
        int cycles, maxCapacity, maxCharge, currentCharge, amperage;
        double watts;
        // A QJsonValue rather than a double, so a row can expect null and the equality check also
        // tells null apart from 0.
        QJsonValue temperature;
    } const expected[] = {
        {"BAT0", 0.57, 0.9, 312, 5000, 4500, 2565, -1200, 13.68, 30.1},
        {"BAT1", 0.80, 0.95, 40, 2000, 1900, 1520, 0, 0.0, QJsonValue()},
    };
    for (int i = 0; i < 2; ++i) {
        const QJsonObject b = batteries[i].toObject();
        const Expected &e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(b.value(QStringLiteral("name")).toString(), QLatin1String(e.name));
        EXPECT_DOUBLE_EQ(b.value(QStringLiteral("chargeLevel")).toDouble(), e.chargeLevel);
        EXPECT_DOUBLE_EQ(b.value(QStringLiteral("health")).toDouble(), e.health);
        EXPECT_EQ(b.value(QStringLiteral("cycles")).toInt(), e.cycles);
        EXPECT_EQ(b.value(QStringLiteral("maxCapacity")).toInt(), e.maxCapacity);
        EXPECT_EQ(b.value(QStringLiteral("maxCharge")).toInt(), e.maxCharge);
        EXPECT_EQ(b.value(QStringLiteral("currentCharge")).toInt(), e.currentCharge);
        EXPECT_EQ(b.value(QStringLiteral("powerUsageRealtime")).toInt(), e.amperage);
        EXPECT_NEAR(b.value(QStringLiteral("powerUsageWatts")).toDouble(), e.watts, 1e-9);
        // Both batteries expect 11400 because BAT1 inherits its voltage from chargeBattery().
        EXPECT_EQ(b.value(QStringLiteral("voltage")).toInt(), 11400);
        // BAT1's status "Unknown" with zero current also counts as not charging; the text calls it
        // "idle".
        EXPECT_FALSE(b.value(QStringLiteral("isCharging")).toBool());
        EXPECT_EQ(b.value(QStringLiteral("temperatureCelsius")), e.temperature);
    }

    // The text ends with a line for each.
    const AppRun text = runApp({QStringLiteral("--status")});
    ASSERT_EQ(text.exitCode, 0) << text.err.constData();
    // SkipEmptyParts drops the empty piece after the final newline, so the last two list entries
    // are the last two printed lines.
    const QStringList lines = QString::fromUtf8(text.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    // simplified() collapses the padding runs, so the check does not depend on column widths.
    EXPECT_EQ(lines[lines.size() - 2].simplified(),
        QStringLiteral("BAT0 57%, discharging, health 90%, 312 cycles, 13.68 W"));
    EXPECT_EQ(lines.last().simplified(), QStringLiteral("BAT1 80%, idle, health 95%, 40 cycles, 0.00 W"));
}

// Charging: the seconds to full, from the driver's figure or the charge
// rate; null while the driver gives neither.
TEST(StatusCommand, TimeToFullWhileCharging)
{
    FakePowerSupply fake;
    fake.addLaptop(true); // 2,565 of 4,500 mAh at 1,200 mA
    // 4500 − 2565 = 1935 mAh still to fill at 1200 mA gives 1935/1200 h = 5805 s. Each statusJson
    // call is a fresh process, so it sees the attribute changes made between calls.
    EXPECT_NEAR(statusJson().value(QStringLiteral("timeToFull")).toDouble(), 1935.0 / 1200.0 * 3600.0, 1e-6);
    fake.setAttribute(QStringLiteral("BAT0"), QStringLiteral("time_to_full_now"), QStringLiteral("3000"));
    // Once the driver gives time_to_full_now, its 3000 s is used instead of the computed 5805.
    EXPECT_EQ(statusJson().value(QStringLiteral("timeToFull")), QJsonValue(3000.0));
    fake.removeAttribute(QStringLiteral("BAT0"), QStringLiteral("time_to_full_now"));
    // With neither the driver's figure nor a current, timeToFull becomes null. The next check
    // still expects timeRemainingEstimate to stay a number.
    fake.removeAttribute(QStringLiteral("BAT0"), QStringLiteral("current_now"));
    EXPECT_TRUE(statusJson().value(QStringLiteral("timeToFull")).isNull());
    EXPECT_TRUE(statusJson().value(QStringLiteral("timeRemainingEstimate")).isDouble());
}

TEST(StatusCommand, LowBatteryTitleIsRed)
{
    FakePowerSupply fake;
    fake.addLaptop(false);
    // At 4% with the red icon on, the title is "4%" and red. Dropping manufacture_year must null
    // both the date and the age string.
    fake.setCapacity(4);
    fake.removeAttribute(QStringLiteral("BAT0"), QStringLiteral("manufacture_year"));
    setTitleSettings(true);

    const QJsonObject o = statusJson();
    EXPECT_EQ(o.value(QStringLiteral("title")).toString(), QStringLiteral("4%"));
    EXPECT_TRUE(o.value(QStringLiteral("titleIsRed")).toBool());
    EXPECT_TRUE(o.value(QStringLiteral("manufactureDate")).isNull());
    EXPECT_TRUE(o.value(QStringLiteral("ageTimeString")).isNull());
}

TEST(StatusCommand, WithoutABatteryItSaysSo)
{
    FakePowerSupply fake;
    // Only an adapter, no battery. The text answer is then that single line and nothing else.
    fake.addSupply(QStringLiteral("AC"), FakePowerSupply::adapter(true));

    const AppRun text = runApp({QStringLiteral("--status")});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_EQ(text.out, QByteArray("No battery installed.\n"));

    // Every key stays; every battery value is unknown, not 0; the adapter
    // says what it says.
    for (const bool online : {true, false}) {
        SCOPED_TRACE(online ? "adapter online" : "adapter offline");
        fake.setAdapterOnline(online);
        const QJsonObject o = statusJson();
        ASSERT_EQ(sortedKeys(o), allKeys());
        EXPECT_EQ(o.value(QStringLiteral("hasBatteryInstalled")), QJsonValue(false));
        EXPECT_EQ(o.value(QStringLiteral("isConnectedToPowerSource")), QJsonValue(online));
        EXPECT_EQ(o.value(QStringLiteral("title")).toString(), QString());
        EXPECT_EQ(o.value(QStringLiteral("titleIsRed")), QJsonValue(false));
        EXPECT_EQ(o.value(QStringLiteral("batteries")), QJsonValue(QJsonArray())) << "no battery to list";
        // The five skipped keys are the ones that still have a real value without a battery. Every
        // other key must be null, never 0 or false.
        for (const QString &key : allKeys()) {
            if (key == QLatin1String("hasBatteryInstalled")
                || key == QLatin1String("isConnectedToPowerSource") || key == QLatin1String("title")
                || key == QLatin1String("titleIsRed") || key == QLatin1String("batteries"))
                continue;
            EXPECT_TRUE(o.value(key).isNull()) << qPrintable(key);
        }
    }
}

TEST(StatusCommand, TextIsAnAlignedList)
{
    FakePowerSupply fake;
    fake.addLaptop(true);
    setTitleSettings(true);

    const AppRun run = runApp({QStringLiteral("--status")});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    const QStringList lines = QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 10);
    // The column where the first line's value starts holds every value.
    const QString firstLine = lines.first();
    // The first run of two spaces ends the label, and the loop walks past the whole run to the
    // first value character. If no double space exists, column stays -1 and the ASSERT_GT below
    // fails.
    qsizetype column = firstLine.indexOf(QLatin1String("  "));
    while (column >= 0 && column < firstLine.size() && firstLine.at(column) == QLatin1Char(' '))
        ++column;
    ASSERT_GT(column, 2);
    for (const QString &line : lines) {
        ASSERT_GT(line.size(), column) << qPrintable(line);
        EXPECT_NE(line.at(column), QLatin1Char(' ')) << qPrintable(line);
        // Every line needs a non-space at the shared column and two spaces right before it, so no
        // label may run into the value column.
        EXPECT_EQ(line.mid(column - 2, 2), QLatin1String("  ")) << qPrintable(line);
    }
    EXPECT_TRUE(run.out.contains("Charge  ")) << run.out.constData();
    EXPECT_TRUE(run.out.contains("57%"));
    // While charging on external power, the remaining time is shown as unlimited.
    EXPECT_TRUE(run.out.contains("unlimited (on external power)"));
}

// A FIFO (or anything else that would block an open) in the supply folder
// is skipped with a log line; the command answers from the other files.
TEST(StatusCommand, AFifoInTheSupplyFolderIsSkipped)
{
    FakePowerSupply fake;
    fake.addLaptop(false);
    setTitleSettings(true);
    // BAT0/capacity is replaced by a FIFO and a second FIFO is added at the root. unlink comes
    // first because mkfifo fails on a path that already exists; for the new path the unlink simply
    // fails and is ignored.
    for (const QString &path : {QString(fake.root() + QStringLiteral("/BAT0/capacity")),
             QString(fake.root() + QStringLiteral("/fifo"))}) {
        const QByteArray native = QFile::encodeName(path);
        ::unlink(native.constData());
        ASSERT_EQ(::mkfifo(native.constData(), 0600), 0);
    }
    const AppRun run
        = runApp({QStringLiteral("--status"), QStringLiteral("--json"), QStringLiteral("--verbose")});
    // Opening a FIFO for reading blocks until a writer appears, so a reader that tried would hang
    // into runApp's 60-second timeout and give -1.
    ASSERT_EQ(run.exitCode, 0) << "the command came back";
    EXPECT_TRUE(run.err.contains("BAT0/capacity: not a regular file")) << run.err.constData();
    // Parsed without an error check: unparsable output gives an empty object, and the title check
    // then fails, printing the output.
    const QJsonObject o = QJsonDocument::fromJson(run.out).object();
    // With capacity unreadable, "57%" must come from the remaining charge files, 2565 of 4500.
    EXPECT_EQ(o.value(QStringLiteral("title")).toString(), QStringLiteral("57%")) << run.out.constData();
}

// A battery (or UPS) that gives no figure for its charge: the text says
// "unknown" and the JSON keeps its key with null, never a false 0.
TEST(StatusCommand, AnUnknownChargeIsNullNotZero)
{
    using Attributes = FakePowerSupply::Attributes;
    Attributes chargeNowAlone = FakePowerSupply::chargeBattery();
    for (const char *name : {"capacity", "charge_full", "charge_full_design"})
        chargeNowAlone.remove(QLatin1String(name));
    Attributes garbledFigures = FakePowerSupply::chargeBattery();
    for (const char *name : {"capacity", "charge_full", "charge_full_design"})
        garbledFigures.insert(QLatin1String(name), QStringLiteral("n/a"));
    // A UPS giving only its type and status, with no figure to derive a percentage from.
    const Attributes upsWithoutPercentage {{QStringLiteral("type"), QStringLiteral("UPS")},
        {QStringLiteral("status"), QStringLiteral("Discharging")}};
    const struct Case
    {
        const char *name;
        QString supply;
        Attributes attributes;
        std::optional<double> level; // none: null
        const char *chargeRow;
        // Pairs of attribute and breakage, applied through breakAttribute after the supply is
        // added. Defaults to none.
        QList<std::pair<QString, FakePowerSupply::Breakage>> broken = {};
    } cases[] = {
        {"charge_now alone", QStringLiteral("BAT0"), chargeNowAlone, std::nullopt, "unknown"},
        {"only the full charge readable", QStringLiteral("BAT0"), FakePowerSupply::chargeBattery(),
            std::nullopt, "unknown",
            {{QStringLiteral("capacity"), FakePowerSupply::Breakage::DevZero},
                {QStringLiteral("charge_now"), FakePowerSupply::Breakage::Huge}}},
        {"garbage where the figures belong", QStringLiteral("BAT0"), garbledFigures, std::nullopt, "unknown"},
        {"a UPS without a percentage", QStringLiteral("ups"), upsWithoutPercentage, std::nullopt, "unknown"},
        {"a battery at 57 %", QStringLiteral("BAT0"), FakePowerSupply::chargeBattery(), 0.57, "57%"},
    };
    setTitleSettings(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fake for each case, so one case's supplies and broken files do not leak into the
        // next.
        FakePowerSupply fake;
        fake.addSupply(c.supply, c.attributes);
        for (const auto &[attribute, breakage] : c.broken)
            fake.breakAttribute(c.supply, attribute, breakage);

        const QJsonObject o = statusJson();
        ASSERT_TRUE(o.contains(QStringLiteral("chargeLevel")));
        // The title is empty whenever the level is unknown, and "57%" only for the readable
        // battery.
        EXPECT_EQ(o.value(QStringLiteral("title")).toString(), c.level ? QStringLiteral("57%") : QString());
        const QJsonValue level = o.value(QStringLiteral("chargeLevel"));
        if (c.level) {
            // The fallback -1 makes a null or non-number value fail visibly instead of reading as
            // 0.
            EXPECT_DOUBLE_EQ(level.toDouble(-1), *c.level);
        } else {
            // The message prints the number the value would read as, showing a false 0 if one
            // slipped through.
            EXPECT_TRUE(level.isNull()) << qPrintable(QString::number(level.toDouble()));
        }
        EXPECT_TRUE(o.value(QStringLiteral("hasBatteryInstalled")).toBool());

        const AppRun text = runApp({QStringLiteral("--status")});
        ASSERT_EQ(text.exitCode, 0) << text.err.constData();
        // value(0) yields an empty string when no "Charge " line exists, so the comparison below
        // fails instead of indexing out of range.
        const QString chargeLine = QString::fromUtf8(text.out)
                                       .split(QLatin1Char('\n'))
                                       .filter(QRegularExpression(QStringLiteral("^Charge ")))
                                       .value(0);
        // section(' ', -1) takes the last space-separated word, the value at the end of the
        // aligned row.
        EXPECT_EQ(chargeLine.section(QLatin1Char(' '), -1), QString::fromUtf8(c.chargeRow))
            << text.out.constData();
    }
}

// A health needs both capacities: a design capacity of 0 (or none) gives
// null and "unknown", never 0.
TEST(StatusCommand, AnUnknownHealthIsNullNotZero)
{
    using Attributes = FakePowerSupply::Attributes;
    // A copy of the stock charge battery with one attribute set; insert replaces any existing
    // value for that key.
    auto with = [](const QString &attribute, const QString &value) {
        Attributes attributes = FakePowerSupply::chargeBattery();
        attributes.insert(attribute, value);
        return attributes;
    };
    // The stock battery gives health 4500/5000 = 0.9 ("90%"). The first three cases break one side
    // of that division.
    Attributes noDesign = FakePowerSupply::chargeBattery();
    noDesign.remove(QStringLiteral("charge_full_design"));
    const struct Case
    {
        const char *name;
        Attributes attributes;
        std::optional<double> health; // none: null
        const char *healthRow;
    } cases[] = {
        {"a design capacity of 0", with(QStringLiteral("charge_full_design"), QStringLiteral("0")),
            std::nullopt, "unknown"},
        {"a full charge of 0", with(QStringLiteral("charge_full"), QStringLiteral("0")), std::nullopt,
            "unknown"},
        {"no design capacity", noDesign, std::nullopt, "unknown"},
        {"both capacities", FakePowerSupply::chargeBattery(), 0.9, "90%"},
    };
    setTitleSettings(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakePowerSupply fake;
        fake.addSupply(QStringLiteral("BAT0"), c.attributes);

        const QJsonObject o = statusJson();
        // The key must stay present even when its value is null.
        ASSERT_TRUE(o.contains(QStringLiteral("health")));
        const QJsonValue health = o.value(QStringLiteral("health"));
        if (c.health) {
            // As with the charge level, -1 keeps a null or non-number from passing as a real
            // health.
            EXPECT_DOUBLE_EQ(health.toDouble(-1), *c.health);
        } else {
            EXPECT_TRUE(health.isNull()) << qPrintable(QString::number(health.toDouble()));
        }

        const AppRun text = runApp({QStringLiteral("--status")});
        ASSERT_EQ(text.exitCode, 0) << text.err.constData();
        // A missing "Health " line becomes an empty string, which fails the comparison below.
        const QString healthLine = QString::fromUtf8(text.out)
                                       .split(QLatin1Char('\n'))
                                       .filter(QRegularExpression(QStringLiteral("^Health ")))
                                       .value(0);
        EXPECT_EQ(healthLine.section(QLatin1Char(' '), -1), QString::fromUtf8(c.healthRow))
            << text.out.constData();
    }
}
