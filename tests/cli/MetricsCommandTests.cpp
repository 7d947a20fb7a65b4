// `ampora --metrics` as node_exporter's textfile collector reads it: checked
// by Prometheus's own promtool, and read back value by value.
#include "APPrometheusText.h"
#include "FakePowerSupply.h"
#include "HistoryStoreFixtures.h"
#include "TestEnvironment.h"
#include "TestTools.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// One run's result; exitCode stays -1 when the program timed out or did not exit normally, so such
// a run never passes an exit-status check.
struct Output
{
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Runs under a German locale, which writes decimals with a comma, so output whose numbers follow
// the locale ("0,57") fails both the value parse in samples() and promtool.
Output runProgram(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    // Closing the write channel gives the child end of input; promtool reads the exposition from
    // stdin until then, and without it would wait out the timeout.
    process.write(input);
    process.closeWriteChannel();
    Output run;
    // After 30 s the child is killed and reaped, and the default Output is returned: exit -1 and
    // no output.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

Output metrics(const QStringList &extra = {})
{
    // AMPORA_APP names the binary under test; extra arguments follow --metrics, for example
    // --store and a path.
    return runProgram(qEnvironmentVariable("AMPORA_APP"), QStringList {QStringLiteral("--metrics")} + extra);
}

// Sample → value, keyed by the text before the value ("name{labels}").
QMap<QString, double> samples(const QByteArray &exposition)
{
    QMap<QString, double> values;
    for (const QByteArray &line : exposition.split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype space = line.lastIndexOf(' ');
        bool ok = false;
        const double value = line.mid(space + 1).toDouble(&ok);
        // A value that does not parse fails the test but is still stored, as 0.
        EXPECT_TRUE(ok) << line.constData();
        values.insert(QString::fromUtf8(line.left(space)), value);
    }
    return values;
}

// Passes the exposition to promtool on stdin; on rejection the message shows promtool's stderr and
// stdout, then the exposition itself.
void expectPromtoolAccepts(const QByteArray &exposition)
{
    const Output check = runProgram(
        QStringLiteral("promtool"), {QStringLiteral("check"), QStringLiteral("metrics")}, exposition);
    EXPECT_EQ(check.exitCode, 0) << qPrintable(check.err) << check.out.constData() << "\n"
                                 << exposition.constData();
}

// Fourteen months from January 2025, one point of health lost a month, a
// few minutes on battery and charging every third day: the forecast reaches
// 80 % in September 2026.
QString makeStore()
{
    using namespace HistoryFixtures;
    const QString path
        = TestEnvironment::makeFolder(QStringLiteral("metrics-store")) + QStringLiteral("/Ampora.sqlite");
    // CreateIfMissing lets the test build a fresh store at a path that does not exist yet.
    APSnapshotStore store(path, APSnapshotStore::OpenMode::CreateIfMissing);
    EXPECT_TRUE(store.isOpen());
    QDate month(2025, 1, 1);
    // Month i has maxCharge 5000 - 50 i of 5000, so health falls from 100 % in January 2025 (i =
    // 0) to 87 % in February 2026 (i = 13); the line reaches 80 % at i = 20, which is September
    // 2026.
    for (int i = 0; i < 14; ++i, month = month.addMonths(1)) {
        // Days 1, 4, 7, … give 11 days in a 31-day month and 10 in a 30- or 28-day one; over these
        // fourteen months that is 148 days, the factor in the expected history seconds.
        for (int day = 1; day <= month.daysInMonth(); day += 3) {
            for (int minute = 0; minute < 5; ++minute) {
                // Five snapshots a minute apart from 09:00 local time: minutes 0 to 2 on battery,
                // 3 and 4 charging.
                APSnapshot s = snapshot(localSeconds(month.year(), month.month(), day, 9, minute),
                    minute < 3 ? State::OnBattery : State::Charging);
                s.maxCapacity = 5000;
                s.maxCharge = quint64(5000 - 50 * i);
                store.save(s);
            }
        }
    }
    // Saves may still be queued; the separate ampora process only sees the store once they are
    // written.
    store.waitForPendingSaves();
    return path;
}

} // namespace

TEST(PrometheusText, EscapesLabelsAndWritesNumbersForPrometheus)
{
    // Label values escape backslash, double quote and newline.
    EXPECT_EQ(
        APPrometheusText::escapeLabelValue(QStringLiteral("a\"b\\c\nd")), QStringLiteral("a\\\"b\\\\c\\nd"));
    // HELP text escapes backslash and newline but keeps double quotes as they are.
    EXPECT_EQ(
        APPrometheusText::escapeHelp(QStringLiteral("x\\y\nz \"q\"")), QStringLiteral("x\\\\y\\nz \"q\""));
    // Numbers come out in their shortest form, whole numbers without a decimal point or exponent,
    // and NaN and -Inf in Prometheus's spelling.
    const struct
    {
        double value;
        const char *text;
    } numbers[] = {{0.57, "0.57"}, {13.68, "13.68"}, {312, "312"}, {1788220800, "1788220800"},
        {std::nan(""), "NaN"}, {-HUGE_VAL, "-Inf"}};
    for (const auto &n : numbers)
        EXPECT_EQ(APPrometheusText::number(n.value), QLatin1String(n.text));

    APPrometheusText text;
    // A family that never gets a sample writes nothing at all, not even HELP and TYPE, as the
    // expected text below shows.
    text.family(QStringLiteral("a_empty"), QStringLiteral("gauge"), QStringLiteral("no samples"));
    text.family(QStringLiteral("a_total"), QStringLiteral("counter"), QStringLiteral("one"));
    // A sample belongs to the family opened last, so its name is a_total.
    text.sample({{QStringLiteral("k"), QStringLiteral("v")}}, 2);
    EXPECT_EQ(
        text.text(), QStringLiteral("# HELP a_total one\n# TYPE a_total counter\na_total{k=\"v\"} 2\n"));
}

// A laptop with a history: every figure in base units, the model's odd
// characters escaped, the history's seconds and the forecast's date.
TEST(MetricsCommand, LaptopFiguresHistoryAndForecast)
{
    FakePowerSupply fake;
    fake.addLaptop();
    // Quotes and a backslash in the model name test escaping inside the ampora_info labels.
    fake.setAttribute(
        QStringLiteral("BAT0"), QStringLiteral("model_name"), QStringLiteral("AC \"5000\" \\ X"));
    // A threshold of 80 becomes ampora_battery_charge_limit_ratio 0.8.
    fake.setAttribute(
        QStringLiteral("BAT0"), QStringLiteral("charge_control_end_threshold"), QStringLiteral("80"));
    const Output run = metrics({QStringLiteral("--store"), makeStore()});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    AMPORA_SKIP_WITHOUT_TOOL(
        TestTools::installed(QStringLiteral("promtool")), "promtool (package prometheus)");
    expectPromtoolAccepts(run.out);

    const QMap<QString, double> values = samples(run.out);
    const QMap<QString, double> expected {
        {QStringLiteral("ampora_batteries"), 1},
        {QStringLiteral("ampora_on_external_power"), 0},
        {QStringLiteral("ampora_info{battery=\"BAT0\",model=\"AC \\\"5000\\\" \\\\ X\",manufacturer=\"ACME\","
                        "technology=\"Li-ion\"}"),
            1},
        {QStringLiteral("ampora_battery_charge_ratio{battery=\"BAT0\"}"), 0.57},
        {QStringLiteral("ampora_battery_health_ratio{battery=\"BAT0\"}"), 0.9},
        {QStringLiteral("ampora_battery_charging{battery=\"BAT0\"}"), 0},
        {QStringLiteral("ampora_battery_cycles{battery=\"BAT0\"}"), 312},
        {QStringLiteral("ampora_battery_power_watts{battery=\"BAT0\"}"), 13.68},
        {QStringLiteral("ampora_battery_voltage_volts{battery=\"BAT0\"}"), 11.4},
        {QStringLiteral("ampora_battery_temperature_celsius{battery=\"BAT0\"}"), 30.1},
        {QStringLiteral("ampora_battery_charge_limit_ratio{battery=\"BAT0\"}"), 0.8},
        {QStringLiteral("ampora_history_seconds_total{state=\"on_battery\"}"), 148 * 120},
        {QStringLiteral("ampora_history_seconds_total{state=\"charging\"}"), 148 * 60},
        {QStringLiteral("ampora_history_seconds_total{state=\"fully_charged\"}"), 0},
        {QStringLiteral("ampora_wear_forecast_timestamp_seconds"), 1788220800}, // 2026-09-01 UTC
        {QStringLiteral("ampora_wear_threshold_ratio"), 0.8},
    };
    // Comparing whole maps means any missing or extra sample fails, not only a wrong value.
    EXPECT_EQ(values, expected) << run.out.constData();
}

// No battery (a desktop computer), and two batteries reported one by one.
TEST(MetricsCommand, NoBatteryAndTwoBatteries)
{
    {
        FakePowerSupply fake;
        // A desktop: an online adapter and no battery, so only the two overall samples are
        // expected.
        fake.addSupply(QStringLiteral("AC"), FakePowerSupply::adapter(true));
        const Output run = metrics();
        ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
        EXPECT_EQ(samples(run.out),
            (QMap<QString, double> {
                {QStringLiteral("ampora_batteries"), 0}, {QStringLiteral("ampora_on_external_power"), 1}}));
        AMPORA_SKIP_WITHOUT_TOOL(
            TestTools::installed(QStringLiteral("promtool")), "promtool (package prometheus)");
        expectPromtoolAccepts(run.out);
    }
    FakePowerSupply fake;
    // The laptop plus a second battery, BAT1, set to charging, so both batteries are reported.
    fake.addLaptop(true);
    fake.addSupply(QStringLiteral("BAT1"), FakePowerSupply::energyBattery());
    fake.setAttribute(QStringLiteral("BAT1"), QStringLiteral("status"), QStringLiteral("Charging"));
    const Output run = metrics();
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    expectPromtoolAccepts(run.out);
    const QMap<QString, double> values = samples(run.out);
    EXPECT_EQ(values.value(QStringLiteral("ampora_batteries")), 2);
    EXPECT_EQ(values.value(QStringLiteral("ampora_on_external_power")), 1);
    // QMap::value gives 0 for a missing key, so these checks cannot tell an absent sample from 0;
    // absence is tested with contains below.
    EXPECT_EQ(values.value(QStringLiteral("ampora_battery_charge_ratio{battery=\"BAT1\"}")), 0.8);
    EXPECT_EQ(values.value(QStringLiteral("ampora_battery_health_ratio{battery=\"BAT1\"}")), 0.9);
    EXPECT_EQ(values.value(QStringLiteral("ampora_battery_power_watts{battery=\"BAT1\"}")), 8.55);
    EXPECT_EQ(values.value(QStringLiteral("ampora_battery_cycles{battery=\"BAT0\"}")), 312);
    EXPECT_EQ(values.value(QStringLiteral("ampora_battery_cycles{battery=\"BAT1\"}")), 48);
    // The energy battery gives no temperature: left out, not 0.
    EXPECT_FALSE(values.contains(QStringLiteral("ampora_battery_temperature_celsius{battery=\"BAT1\"}")));
    EXPECT_TRUE(values.contains(QStringLiteral("ampora_battery_temperature_celsius{battery=\"BAT0\"}")));
    EXPECT_FALSE(run.out.contains("ampora_history_")) << "no store, no history";
}

// A store named on the command line that is not there is an error; the
// user's own store is read only when it exists, and never created.
TEST(MetricsCommand, AMissingStoreIsAnErrorOnlyWhenNamed)
{
    FakePowerSupply fake;
    fake.addLaptop();
    const QString missing
        = TestEnvironment::makeFolder(QStringLiteral("no-store")) + QStringLiteral("/Ampora.sqlite");
    // A named store that is missing gives exit 1, a message on stderr and nothing on stdout, and
    // the file is not created.
    const Output named = metrics({QStringLiteral("--store"), missing});
    EXPECT_EQ(named.exitCode, 1);
    EXPECT_TRUE(named.err.contains(QLatin1String("cannot read the history store"))) << qPrintable(named.err);
    EXPECT_TRUE(named.out.isEmpty());
    EXPECT_FALSE(QFile::exists(missing));

    // Without --store the user's own store under the data home is used only if it exists; it is
    // absent here, and the run must succeed without creating it.
    const Output own = metrics();
    EXPECT_EQ(own.exitCode, 0) << qPrintable(own.err);
    EXPECT_FALSE(QFile::exists(TestEnvironment::dataHome() + QStringLiteral("/Ampora/Ampora.sqlite")));
}
