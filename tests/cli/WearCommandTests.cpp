// `ampora --wear` and the CSV forms, read back as a spreadsheet would: by
// Python's csv module, compared with the JSON of the same store.
#include "APSnapshotStore.h"
#include "HistoryStoreFixtures.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

struct Output
{
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Runs a program with the given stdin and collects what it left behind. exitCode stays -1 on
// timeout or on an abnormal exit, so a test that expects 0 fails instead of reading partial
// output.
Output runProgram(const QString &program, const QStringList &arguments,
    const QMap<QString, QString> &environment, const QByteArray &input = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Pins a UTF-8 locale so the program's formatting and encoding do not depend on the machine
    // running the test.
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
    // These are applied after the locale, so a caller's entries override it.
    for (auto it = environment.constBegin(); it != environment.constEnd(); ++it)
        env.insert(it.key(), it.value());
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    process.write(input);
    // Closing stdin gives the child end-of-file. The Python reader reads to the end and would
    // otherwise wait until the timeout.
    process.closeWriteChannel();
    Output run;
    // After 30 seconds the process is killed and reaped, and the empty result is returned.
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

Output ampora(const QStringList &arguments, const QString &dataHome, const QString &configHome)
{
    // The binary comes from AMPORA_APP. The XDG folders point the store and the config at the
    // test's own folders.
    return runProgram(qEnvironmentVariable("AMPORA_APP"), arguments,
        {{QStringLiteral("XDG_DATA_HOME"), dataHome}, {QStringLiteral("XDG_CONFIG_HOME"), configHome}});
}

// The rows of a CSV text as Python's csv module reads them, as a JSON list of lists.
QJsonArray csvRows(const QByteArray &csv)
{
    // strict=True makes malformed quoting an error and a non-zero exit. newline='' leaves CRLF and
    // quoted line breaks for the csv module to handle itself. If Python fails, its output is not
    // JSON, the array is empty, and the size checks fail too.
    const Output python = runProgram(QStringLiteral("python3"),
        {QStringLiteral("-c"),
            QStringLiteral(
                "import csv, io, json, sys\n"
                "text = sys.stdin.buffer.read().decode()\n"
                "print(json.dumps(list(csv.reader(io.StringIO(text, newline=''), strict=True))))\n")},
        {}, csv);
    EXPECT_EQ(python.exitCode, 0) << qPrintable(python.err);
    return QJsonDocument::fromJson(python.out).array();
}

// Spells a JSON value the way a CSV cell should hold it: null becomes an empty cell, and numbers
// take their shortest form, so 5000.0 becomes "5000" and 87.0 becomes "87".
QString text(const QJsonValue &value)
{
    if (value.isNull())
        return QString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    return value.toString();
}

// Fourteen months from January 2025, one point of health lost a month, and
// a bar of history every day: the forecast reaches 80 % in September 2026.
void makeStore(const QString &dataHome)
{
    using namespace HistoryFixtures;
    // The store is created under <dataHome>/Ampora/Ampora.sqlite.
    APSnapshotStore store(
        dataHome + QStringLiteral("/Ampora/Ampora.sqlite"), APSnapshotStore::OpenMode::CreateIfMissing);
    ASSERT_TRUE(store.isOpen());
    QDate month(2025, 1, 1);
    for (int i = 0; i < 14; ++i, month = month.addMonths(1)) {
        // Every third day from the 1st: January 2025 has 31 days, giving days 1, 4, ..., 31, which
        // is 11 days, each with 5 snapshots, for the 55 the JSON test expects.
        for (int day = 1; day <= month.daysInMonth(); day += 3) {
            for (int minute = 0; minute < 5; ++minute) {
                // Minutes 0 to 2 are on battery and minutes 3 and 4 are charging.
                APSnapshot s = snapshot(localSeconds(month.year(), month.month(), day, 9, minute),
                    minute < 3 ? State::OnBattery : State::Charging);
                s.maxCapacity = 5000;
                // Loses 50 mAh, one point of the 5000 design capacity, a month. Health is 100 at i
                // = 0 and 87 at i = 13, February 2026, where 5000 - 650 = 4350.
                s.maxCharge = quint64(5000 - 50 * i);
                // Grows within a month with the day: January's last sample gives 31, and February
                // 2026 gives 130 + 28 = 158.
                s.cycles = quint64(10 * i + day);
                store.save(s);
            }
        }
    }
}

} // namespace

TEST(WearCommand, JsonTextAndCsvTellTheSameStory)
{
    const QString dataHome = TestEnvironment::makeFolder(QStringLiteral("wear-data"));
    const QString configHome = TestEnvironment::makeFolder(QStringLiteral("wear-config"));
    makeStore(dataHome);

    const Output json = ampora({QStringLiteral("--wear"), QStringLiteral("--json")}, dataHome, configHome);
    ASSERT_EQ(json.exitCode, 0) << qPrintable(json.err);
    const QJsonObject report = QJsonDocument::fromJson(json.out).object();
    const QJsonArray points = report.value(QStringLiteral("points")).toArray();
    ASSERT_EQ(points.size(), 14);
    const QJsonObject first = points.first().toObject();
    EXPECT_EQ(first.value(QStringLiteral("month")).toString(), QStringLiteral("2025-01"));
    EXPECT_EQ(first.value(QStringLiteral("fullCharge")).toDouble(), 5000.0);
    EXPECT_EQ(first.value(QStringLiteral("designCapacity")).toDouble(), 5000.0);
    EXPECT_EQ(first.value(QStringLiteral("health")).toDouble(), 100.0);
    // 31 is the count of January's last sampled day.
    EXPECT_EQ(first.value(QStringLiteral("cycles")).toDouble(), 31.0);
    EXPECT_EQ(first.value(QStringLiteral("snapshots")).toInt(), 55);
    const QJsonObject forecast = report.value(QStringLiteral("forecast")).toObject();
    // One point a month is 12 a year. Health reaches 80 at i = 20, twenty months after January
    // 2025, which is 2026-09.
    EXPECT_EQ(forecast.value(QStringLiteral("lossPerYear")).toDouble(), 12.0);
    EXPECT_EQ(forecast.value(QStringLiteral("thresholdPercent")).toDouble(), 80.0);
    EXPECT_EQ(forecast.value(QStringLiteral("month")).toString(), QStringLiteral("2026-09"));
    // The reason is null whenever a forecast could be made.
    EXPECT_TRUE(forecast.value(QStringLiteral("reason")).isNull());

    const Output csv = ampora({QStringLiteral("--wear"), QStringLiteral("--csv")}, dataHome, configHome);
    ASSERT_EQ(csv.exitCode, 0) << qPrintable(csv.err);
    EXPECT_TRUE(csv.out.endsWith("\r\n"));
    const QJsonArray rows = csvRows(csv.out);
    // One header row plus a row per monthly point.
    ASSERT_EQ(rows.size(), points.size() + 1);
    const QStringList columns {QStringLiteral("month"), QStringLiteral("fullCharge"),
        QStringLiteral("designCapacity"), QStringLiteral("health"), QStringLiteral("cycles"),
        QStringLiteral("snapshots")};
    // The header names equal the JSON keys, so the loop below looks up each cell by its column
    // name.
    EXPECT_EQ(rows.first().toArray().toVariantList(), QVariant(columns).toList());
    for (qsizetype i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        const QJsonArray row = rows.at(i + 1).toArray();
        for (qsizetype c = 0; c < columns.size(); ++c)
            EXPECT_EQ(row.at(c).toString(), text(points.at(i).toObject().value(columns[c])))
                << qPrintable(columns[c]);
    }

    const Output plain = ampora({QStringLiteral("--wear")}, dataHome, configHome);
    ASSERT_EQ(plain.exitCode, 0) << qPrintable(plain.err);
    const QString plainText = QString::fromUtf8(plain.out);
    EXPECT_TRUE(
        plainText.contains(QRegularExpression(QStringLiteral("^2026-02 +4350 mAh +5000 mAh +87.0% +158 +50$"),
            QRegularExpression::MultilineOption)))
        << qPrintable(plainText);
    // Whether September 2026 lies ahead depends on the day the test runs.
    EXPECT_TRUE(plainText.contains(QRegularExpression(QStringLiteral(
        "Health falls by 12.0 points a year; it (reached|is expected to reach) 80% in September 2026."))))
        << qPrintable(plainText);

    // The threshold is the user's setting.
    ASSERT_TRUE(TestEnvironment::writeFile(
        configHome + QStringLiteral("/Ampora/Ampora.conf"), "[General]\nWearThresholdPercent=90\n"));
    const Output ninety = ampora({QStringLiteral("--wear"), QStringLiteral("--json")}, dataHome, configHome);
    const QJsonObject ninetyForecast
        = QJsonDocument::fromJson(ninety.out).object().value(QStringLiteral("forecast")).toObject();
    EXPECT_EQ(ninetyForecast.value(QStringLiteral("thresholdPercent")).toDouble(), 90.0);
    // With a threshold of 90, health reaches 90 at i = 10, which is 2025-11.
    EXPECT_EQ(ninetyForecast.value(QStringLiteral("month")).toString(), QStringLiteral("2025-11"));
}

TEST(WearCommand, WithoutHistoryItSaysWhy)
{
    const QString dataHome = TestEnvironment::makeFolder(QStringLiteral("wear-none"));
    const QString configHome = TestEnvironment::makeFolder(QStringLiteral("wear-none-config"));
    // Folders with no store at all.
    const Output json = ampora({QStringLiteral("--wear"), QStringLiteral("--json")}, dataHome, configHome);
    ASSERT_EQ(json.exitCode, 0) << qPrintable(json.err);
    const QJsonObject report = QJsonDocument::fromJson(json.out).object();
    EXPECT_TRUE(report.value(QStringLiteral("points")).toArray().isEmpty());
    const QJsonObject forecast = report.value(QStringLiteral("forecast")).toObject();
    EXPECT_TRUE(forecast.value(QStringLiteral("lossPerYear")).isNull());
    EXPECT_TRUE(forecast.value(QStringLiteral("month")).isNull());
    EXPECT_EQ(forecast.value(QStringLiteral("reason")).toString(), QStringLiteral("Not enough history yet"));
    // Asking created nothing.
    EXPECT_FALSE(QFile::exists(dataHome + QStringLiteral("/Ampora")));
}

TEST(WearCommand, HistoryCsvHoldsTheJsonBars)
{
    const QString dataHome = TestEnvironment::makeFolder(QStringLiteral("csv-data"));
    const QString configHome = TestEnvironment::makeFolder(QStringLiteral("csv-config"));
    makeStore(dataHome);
    // The same comparison runs for both page kinds.
    for (const QString &kind : {QStringLiteral("week"), QStringLiteral("year")}) {
        SCOPED_TRACE(kind.toStdString());
        // The year page of 2025 and a week with history in it.
        const QStringList page {QStringLiteral("--history"), kind, QStringLiteral("--page"),
            kind == QLatin1String("year") ? QStringLiteral("1") : QStringLiteral("0")};
        const Output json = ampora(page + QStringList {QStringLiteral("--json")}, dataHome, configHome);
        const Output csv = ampora(page + QStringList {QStringLiteral("--csv")}, dataHome, configHome);
        ASSERT_EQ(json.exitCode, 0) << qPrintable(json.err);
        ASSERT_EQ(csv.exitCode, 0) << qPrintable(csv.err);
        const QJsonArray bars
            = QJsonDocument::fromJson(json.out).object().value(QStringLiteral("bars")).toArray();
        const QJsonArray rows = csvRows(csv.out);
        // One header row plus a row per bar.
        ASSERT_EQ(rows.size(), bars.size() + 1);
        EXPECT_EQ(rows.first().toArray().toVariantList(),
            QVariant(
                QStringList {QStringLiteral("date"), QStringLiteral("title"), QStringLiteral("onBattery"),
                    QStringLiteral("charging"), QStringLiteral("fullyCharged"), QStringLiteral("total")})
                .toList());
        for (qsizetype i = 0; i < bars.size(); ++i) {
            const QJsonObject bar = bars.at(i).toObject();
            const QJsonArray values = bar.value(QStringLiteral("values")).toArray();
            const QJsonArray row = rows.at(i + 1).toArray();
            EXPECT_EQ(row.at(0).toString(), bar.value(QStringLiteral("date")).toString());
            EXPECT_EQ(row.at(1).toString(), bar.value(QStringLiteral("title")).toString());
            // Columns 2 to 4 hold the bar's three values and column 5 its total. Each is passed
            // through text(), so a null value must be an empty cell.
            for (qsizetype v = 0; v < 3; ++v)
                EXPECT_EQ(row.at(2 + v).toString(), text(values.at(v)));
            EXPECT_EQ(row.at(5).toString(), text(bar.value(QStringLiteral("total"))));
        }
    }
}
