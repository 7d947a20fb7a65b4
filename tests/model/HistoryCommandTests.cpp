// The real `Ampora --history … --json` against a store this test fills, in
// Europe/Berlin.
#include "APChargeHistory.h"
#include "APHistoryPage.h"
#include "APIcu.h"
#include "APSnapshotCalculator.h"
#include "APSnapshotStore.h"
#include "HistoryStoreFixtures.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimeZone>
#include <cmath>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace HistoryFixtures;

namespace {

// exitCode stays -1 when the process does not finish in time. json is the object parsed from
// stdout, and it is empty when stdout is not a JSON object.
struct Result
{
    int exitCode = -1;
    QJsonObject json;
    QByteArray out;
    QByteArray err;
};

// Declared ahead so that runHistory can call it.
Result runAmpora(const QString &dataHome, const QStringList &arguments, const QString &zone = QString());

// An SQLite file made by someone else, statement by statement.
void writeRawStore(const QString &path, std::initializer_list<const char *> statements)
{
    // Opens the file with SQLite directly rather than through APSnapshotStore, creating it if
    // needed. Each statement must return SQLITE_OK, and a failure is reported together with its
    // SQL text.
    sqlite3 *db = nullptr;
    sqlite3_open_v2(
        QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    for (const char *sql : statements)
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    // Closed before the caller reads the file back, so the bytes on disk are complete.
    sqlite3_close(db);
}

Result runHistory(const QString &dataHome, const QStringList &arguments, const QString &zone = QString())
{
    // Puts --history in front of the caller's arguments.
    return runAmpora(dataHome, QStringList {QStringLiteral("--history")} + arguments, zone);
}

Result runAmpora(const QString &dataHome, const QStringList &arguments, const QString &zone)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The app finds its store under XDG_DATA_HOME, so every test uses its own folder and the store
    // path is dataHome/Ampora/Ampora.sqlite.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    // TZ is set only when a zone is given. Otherwise the child inherits the test's zone.
    if (!zone.isEmpty())
        environment.insert(QStringLiteral("TZ"), zone);
    // With both display variables removed, the app has no display to connect to.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(environment);
    // The executable's path comes from the AMPORA_APP environment variable.
    process.start(QString::fromLocal8Bit(qgetenv("AMPORA_APP")), arguments);
    Result result;
    // After 60 s without finishing, the Result goes back with exitCode -1 and no output.
    if (!process.waitForFinished(60000))
        return result;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    result.json = QJsonDocument::fromJson(result.out).object();
    return result;
}

TEST(HistoryCommand, PrintsTheDayPageFromTheStore)
{
    const QString dataHome = TestEnvironment::makeFolder(QStringLiteral("xdg-data"));
    // Yesterday is a whole day in the past whenever the test runs.
    const APDateRange yesterday = APDateRange::dateRangeForDayWithOffset(1);
    // Ten hours after the start of yesterday.
    const double ten = seconds(yesterday.startDate()) + 10 * 3600;
    {
        APSnapshotStore store(
            dataHome + QStringLiteral("/Ampora/Ampora.sqlite"), APSnapshotStore::OpenMode::CreateIfMissing);
        ASSERT_TRUE(store.isOpen());
        // 31 snapshots one minute apart make 30 gaps of 60 s, which is 1800 s on battery, or 30m.
        for (int i = 0; i <= 30; ++i)
            store.save(snapshot(ten + i * 60.0, State::OnBattery));
        // 11 charging snapshots make 10 gaps, which is 600 s, or 10m.
        for (int i = 0; i <= 10; ++i)
            store.save(snapshot(ten + 3600 + i * 60.0, State::Charging));
    }
    // The store goes out of scope above, so it is closed before the app reads it.
    const Result result = runHistory(dataHome,
        {QStringLiteral("day"), QStringLiteral("--page"), QStringLiteral("1"), QStringLiteral("--json")});
    ASSERT_EQ(result.exitCode, 0) << result.err.constData();
    const QJsonObject &json = result.json;
    EXPECT_EQ(json[QStringLiteral("kind")].toString(), QStringLiteral("day"));
    EXPECT_EQ(json[QStringLiteral("page")].toInt(), 1);
    EXPECT_EQ(json[QStringLiteral("start")].toString(), APIcu::isoDateWithOffset(yesterday.startDate()));
    EXPECT_EQ(json[QStringLiteral("end")].toString(), APIcu::isoDateWithOffset(yesterday.endDate()));
    EXPECT_EQ(json[QStringLiteral("label")].toString(),
        yesterday.startDateStringWithFormat(QStringLiteral("EEE, MMM d, ''yy")));

    // Reopened without creating and run through the calculator in this process, so each bar is
    // checked against the same calculation.
    const APSnapshotStore store(
        dataHome + QStringLiteral("/Ampora/Ampora.sqlite"), APSnapshotStore::OpenMode::ExistingOnly);
    const QList<APChartItem> expected
        = APSnapshotCalculator::calculateData(&store, yesterday, APChartIntervalHour);
    const QJsonArray bars = json[QStringLiteral("bars")].toArray();
    ASSERT_EQ(bars.size(), expected.size());
    // At least 23, because yesterday may be a day on which the clocks change.
    ASSERT_GE(bars.size(), 23);
    for (qsizetype i = 0; i < bars.size(); ++i) {
        const QJsonObject bar = bars[i].toObject();
        EXPECT_EQ(bar[QStringLiteral("date")].toString(), APIcu::isoDateWithOffset(expected[i].date()));
        const QJsonArray values = bar[QStringLiteral("values")].toArray();
        ASSERT_EQ(values.size(), 3);
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(values[j].toDouble(), expected[i].values()[j]);
        EXPECT_EQ(bar[QStringLiteral("total")].toDouble(), expected[i].total());
    }
    // Bar titles use a 12-hour clock, so hour 0 is 12AM.
    EXPECT_EQ(bars[0].toObject()[QStringLiteral("title")].toString(), QStringLiteral("12AM"));
    EXPECT_EQ(bars[10].toObject()[QStringLiteral("title")].toString(), QStringLiteral("10AM"));
    EXPECT_EQ(bars[10].toObject()[QStringLiteral("values")].toArray()[0].toDouble(), 1800.0);
    EXPECT_EQ(json[QStringLiteral("totals")].toArray(),
        (QJsonArray {QStringLiteral("30m"), QStringLiteral("10m"), QStringLiteral("0s")}));
}

// In zones half or three quarters of an hour off UTC, a day page's bars
// are the local hours from 00:00, by their titles, their dates and the rows
// of the text, even where the records began at whole UTC hours.
TEST(HistoryCommand, DayPageHoursStartAtLocalMidnightInEveryZone)
{
    const QString dataHome = TestEnvironment::makeFolder(QStringLiteral("xdg-zones"));
    {
        APSnapshotStore store(
            dataHome + QStringLiteral("/Ampora/Ampora.sqlite"), APSnapshotStore::OpenMode::CreateIfMissing);
        ASSERT_TRUE(store.isOpen());
        // Every minute of the last three days, from a whole UTC hour on.
        const double start
            = std::floor(double(QDateTime::currentSecsSinceEpoch()) / 3600.0) * 3600.0 - 3 * 86400.0;
        // 4320 snapshots, one a minute, alternating 300 minutes on battery and 300 charging.
        for (int i = 0; i < 3 * 24 * 60; ++i)
            store.save(snapshot(start + i * 60.0, i % 600 < 300 ? State::OnBattery : State::Charging));
    }
    for (const char *zone : {"Asia/Kolkata", "Asia/Kathmandu"}) {
        SCOPED_TRACE(zone);
        const QTimeZone timeZone(zone);
        // Yesterday by the calendar of the zone passed to the app, which is what page 1 covers
        // there.
        const QDate yesterday = QDateTime::currentDateTimeUtc().toTimeZone(timeZone).date().addDays(-1);
        const Result json = runHistory(dataHome,
            {QStringLiteral("day"), QStringLiteral("--page"), QStringLiteral("1"), QStringLiteral("--json")},
            QLatin1String(zone));
        ASSERT_EQ(json.exitCode, 0) << json.err.constData();
        const QJsonArray bars = json.json[QStringLiteral("bars")].toArray();
        ASSERT_EQ(bars.size(), 24);
        for (int hour = 0; hour < 24; ++hour) {
            SCOPED_TRACE(hour);
            const QJsonObject bar = bars[hour].toObject();
            // Each bar must be dated at the full local hour in that zone, whatever the zone's
            // offset from UTC.
            const QDateTime expected(yesterday, QTime(hour, 0), timeZone);
            EXPECT_EQ(QDateTime::fromString(bar[QStringLiteral("date")].toString(), Qt::ISODate), expected)
                << qPrintable(bar[QStringLiteral("date")].toString());
            // The ISO text must itself show the full local hour followed by a positive offset.
            EXPECT_TRUE(bar[QStringLiteral("date")].toString().contains(
                QStringLiteral("T%1:00:00+").arg(hour, 2, 10, QLatin1Char('0'))));
            // For example, hour 0 becomes 12AM, 12 becomes 12PM and 13 becomes 1PM.
            EXPECT_EQ(bar[QStringLiteral("title")].toString(),
                QStringLiteral("%1%2")
                    .arg(hour % 12 == 0 ? 12 : hour % 12)
                    .arg(QLatin1String(hour < 12 ? "AM" : "PM")));
            // Every hour holds a record each minute, so each bar carries nearly a full hour.
            EXPECT_GT(bar[QStringLiteral("total")].toDouble(), 3000.0) << "an hour of records";
        }

        const Result csv = runHistory(dataHome,
            {QStringLiteral("day"), QStringLiteral("--page"), QStringLiteral("1"), QStringLiteral("--csv")},
            QLatin1String(zone));
        const QList<QByteArray> lines = csv.out.split('\n');
        ASSERT_GE(lines.size(), 3);
        EXPECT_TRUE(
            lines[1].startsWith(QByteArray(yesterday.toString(Qt::ISODate).toLatin1() + "T00:00:00+")))
            << lines[1].constData();

        const Result text = runHistory(dataHome,
            {QStringLiteral("day"), QStringLiteral("--page"), QStringLiteral("1")}, QLatin1String(zone));
        // Depending on locale data, the time may be written with a narrow no-break space or a
        // plain space before AM or PM, so either form is accepted.
        EXPECT_TRUE(text.out.contains("\n12:00\u202fAM ") || text.out.contains("\n12:00 AM "))
            << text.out.constData();
        EXPECT_TRUE(text.out.contains("\n1:00\u202fPM ") || text.out.contains("\n1:00 PM "))
            << text.out.constData();
        // No row may start at a half or three-quarter hour.
        EXPECT_FALSE(text.out.contains(":30") || text.out.contains(":45")) << text.out.constData();
    }
}

// No store yet: the empty page, exit 0, a log line, and no file made.
TEST(HistoryCommand, PrintsAnEmptyPageWithoutAStore)
{
    struct Case
    {
        const char *name;
        QByteArray storeContents; // empty: no file at all
        const char *logFragment;
    } cases[] = {
        {"no store", QByteArray(), "No history store"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString dataHome = TestEnvironment::makeFolder(QStringLiteral("xdg-empty"));
        const QString path = dataHome + QStringLiteral("/Ampora/Ampora.sqlite");
        // With no contents, no file is written, so the store is missing.
        if (!c.storeContents.isEmpty())
            TestEnvironment::writeFile(path, c.storeContents);
        for (const char *kind : {"day", "week", "month", "year"}) {
            SCOPED_TRACE(kind);
            const Result result = runHistory(
                dataHome, {QString::fromLatin1(kind), QStringLiteral("--json"), QStringLiteral("--verbose")});
            ASSERT_EQ(result.exitCode, 0) << result.err.constData();
            EXPECT_TRUE(result.err.contains(c.logFragment)) << result.err.constData();
            const QJsonArray bars = result.json[QStringLiteral("bars")].toArray();
            // Every kind of page checked here has at least eight buckets.
            EXPECT_GE(bars.size(), 8);
            for (const QJsonValue &bar : bars)
                EXPECT_EQ(bar.toObject()[QStringLiteral("total")].toDouble(-1), 0.0);
            EXPECT_EQ(result.json[QStringLiteral("totals")].toArray(),
                (QJsonArray {QStringLiteral("0s"), QStringLiteral("0s"), QStringLiteral("0s")}));
        }
        // The file must match what the case wrote, so a missing store stays missing.
        EXPECT_EQ(TestEnvironment::readFile(path), c.storeContents);
        // The Ampora folder must not be created when there is no store.
        EXPECT_EQ(QDir(dataHome + QStringLiteral("/Ampora")).exists(), !c.storeContents.isEmpty());
    }
    // The year page has one bar per month, the text form the same rows.
    const QString dataHome = TestEnvironment::makeFolder(QStringLiteral("xdg-text"));
    EXPECT_EQ(runHistory(dataHome, {QStringLiteral("year"), QStringLiteral("--json")})
                  .json[QStringLiteral("bars")]
                  .toArray()
                  .size(),
        12);
    const Result text = runHistory(dataHome, {QStringLiteral("year")});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_TRUE(text.out.startsWith("Year: ")) << text.out.constData();
    // A header, twelve months, a rule and the totals.
    EXPECT_EQ(text.out.count("\n"), 2 + 1 + 12 + 2) << text.out.constData();
    EXPECT_TRUE(text.out.contains("Fully Charged")) << text.out.constData();
    // The output ends with a newline, so splitting gives an empty last element, and index count
    // minus 1 is the last line of text. simplified collapses the column padding.
    EXPECT_EQ(text.out.split('\n').at(text.out.count("\n") - 1).simplified(),
        QByteArray("Total 0 min 0 min 0 min 0 min"))
        << text.out.constData();
}

// A store that is there but cannot be read is an error, not an empty
// history: one line on stderr, exit 1, nothing on stdout, the file as it was.
TEST(HistoryCommand, AnUnreadableStoreIsAnError)
{
    // The ways in which the store path is made unreadable.
    enum class Kind { Contents, Folder, LinkToText };
    // A real SQLite file whose user_version is 99 and that has an APSnapshot table. Its bytes are
    // read back so that the case can write them to the store path.
    const auto newerSchema = [] {
        const QString folder = TestEnvironment::makeFolder(QStringLiteral("newer"));
        const QString path = folder + QStringLiteral("/newer.sqlite");
        writeRawStore(path,
            {"CREATE TABLE APSnapshot (id INTEGER PRIMARY KEY, date REAL NOT NULL)",
                "PRAGMA user_version = 99"});
        return TestEnvironment::readFile(path);
    };
    // A valid SQLite file with only an unrelated table.
    const auto foreignTables = [] {
        const QString folder = TestEnvironment::makeFolder(QStringLiteral("foreign"));
        const QString path = folder + QStringLiteral("/foreign.sqlite");
        writeRawStore(path, {"CREATE TABLE Recipes (name TEXT)"});
        return TestEnvironment::readFile(path);
    };
    // Each case has a reason that must appear on stderr.
    const struct Case
    {
        const char *name;
        Kind kind;
        QByteArray contents;
        const char *reason;
    } cases[] = {
        {"garbage", Kind::Contents, QByteArray("not a database\n").repeated(100), "not a database"},
        {"a newer schema", Kind::Contents, newerSchema(), "schema version 99"},
        {"someone else's tables", Kind::Contents, foreignTables(), "tables Ampora did not write"},
        {"a folder", Kind::Folder, {}, "folder"},
        {"a link to a text file", Kind::LinkToText, QByteArray("hello\n").repeated(200), "not a database"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString dataHome = TestEnvironment::makeFolder(QStringLiteral("xdg-unreadable"));
        const QString path = dataHome + QStringLiteral("/Ampora/Ampora.sqlite");
        // Creates the Ampora folder so that the file, the folder or the link can be made inside
        // it.
        QDir().mkpath(dataHome + QStringLiteral("/Ampora"));
        switch (c.kind) {
        case Kind::Contents:
            ASSERT_TRUE(TestEnvironment::writeFile(path, c.contents));
            break;
        case Kind::Folder:
            ASSERT_TRUE(QDir().mkpath(path));
            break;
        case Kind::LinkToText: {
            const QString text = dataHome + QStringLiteral("/notes.txt");
            ASSERT_TRUE(TestEnvironment::writeFile(text, c.contents));
            // The store path becomes a link to the text file.
            ASSERT_TRUE(QFile::link(text, path));
            break;
        }
        }
        // Both the history and the wear commands, in text and in JSON, must fail the same way.
        const QStringList invocations[] = {
            {QStringLiteral("--history"), QStringLiteral("day")},
            {QStringLiteral("--history"), QStringLiteral("year"), QStringLiteral("--json")},
            {QStringLiteral("--wear")},
            {QStringLiteral("--wear"), QStringLiteral("--json")},
        };
        for (const QStringList &arguments : invocations) {
            SCOPED_TRACE(qPrintable(arguments.join(u' ')));
            const Result result = runAmpora(dataHome, arguments);
            // On failure the message shows stdout, which must stay empty.
            EXPECT_EQ(result.exitCode, 1) << result.out.constData();
            EXPECT_TRUE(result.out.isEmpty()) << result.out.constData();
            // Exactly one line on stderr.
            EXPECT_EQ(result.err.count('\n'), 1) << result.err.constData();
            EXPECT_TRUE(result.err.contains("cannot read the history store")) << result.err.constData();
            EXPECT_TRUE(result.err.contains(c.reason)) << result.err.constData();
        }
        // A folder has no contents to compare, so that case is skipped here.
        if (c.kind != Kind::Folder) {
            EXPECT_EQ(TestEnvironment::readFile(path), c.contents) << "left as it was";
        }
        // Trying the store must not leave SQLite's -wal or -shm files beside it.
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-shm")));
    }
}

} // namespace

// `--history charge`: the charge line as the window draws it, each point
// with its time, level and whether a gap comes before it; pages of a day or
// a week end at the next full hour.
TEST(HistoryCommand, PrintsTheChargeLineWithItsGaps)
{
    const QString dataHome = TestEnvironment::makeFolder(QStringLiteral("xdg-data"));
    const QString path = dataHome + QStringLiteral("/Ampora/Ampora.sqlite");
    // On a five-minute mark, so that the week page's points fall alike on every run.
    const double first = std::floor(double(QDateTime::currentSecsSinceEpoch()) / 300.0) * 300.0 - 150 * 60;
    {
        APSnapshotStore store(path, APSnapshotStore::OpenMode::CreateIfMissing);
        ASSERT_TRUE(store.isOpen());
        // 40 points on battery, falling from 90 by 0.5 each, down to 70.5 at 39 minutes.
        for (int i = 0; i < 40; ++i)
            store.save(snapshot(first + 60.0 * i, State::OnBattery, 90.0 - 0.5 * i));
        // Twenty minutes of sleep, then charging.
        for (int i = 0; i < 30; ++i)
            store.save(snapshot(first + 3600.0 + 60.0 * i, State::Charging, 70.0 + 0.5 * i));
    }
    // Runs the charge command in JSON, with any extra arguments appended.
    auto charge = [&](const QStringList &more) {
        return runHistory(dataHome, QStringList {QStringLiteral("charge"), QStringLiteral("--json")} + more);
    };
    const Result day = charge({});
    ASSERT_EQ(day.exitCode, 0) << day.err.constData();
    const QJsonObject &json = day.json;
    EXPECT_EQ(json[QStringLiteral("kind")].toString(), QStringLiteral("charge"));
    EXPECT_EQ(json[QStringLiteral("span")].toString(), QStringLiteral("day"));
    // Page 0 is the current page.
    EXPECT_EQ(json[QStringLiteral("page")].toInt(), 0);
    const QDateTime start = QDateTime::fromString(json[QStringLiteral("start")].toString(), Qt::ISODate);
    const QDateTime end = QDateTime::fromString(json[QStringLiteral("end")].toString(), Qt::ISODate);
    // A day page spans exactly 86400 s.
    EXPECT_EQ(start.secsTo(end), 86400);
    EXPECT_EQ(end.toLocalTime().time().minute(), 0) << "pages end on a full hour";
    EXPECT_GT(end, QDateTime::currentDateTime());
    // The label must match what rangeLabel makes for the same start and end.
    EXPECT_EQ(json[QStringLiteral("label")].toString(), APChargeHistory::rangeLabel(APDateRange(start, end)));

    const QJsonArray points = json[QStringLiteral("points")].toArray();
    // On a day page each of the 40 + 30 snapshots is a point.
    ASSERT_EQ(points.size(), 70);
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QJsonObject point = points[i].toObject();
        const bool charging = i >= 40;
        const double date = charging ? first + 3600.0 + 60.0 * double(i - 40) : first + 60.0 * double(i);
        const double level = charging ? 70.0 + 0.5 * double(i - 40) : 90.0 - 0.5 * double(i);
        EXPECT_EQ(point[QStringLiteral("date")].toString(),
            APIcu::isoDateWithOffset(QDateTime::fromSecsSinceEpoch(qint64(date))))
            << i;
        EXPECT_EQ(point[QStringLiteral("charge")].toDouble(), level) << i;
        // Only point 40, the first one after the sleep, has a gap before it.
        EXPECT_EQ(point[QStringLiteral("gapBefore")].toBool(), i == 40) << i;
    }
    // The same points as the window's page over that range.
    const APSnapshotStore store(path, APSnapshotStore::OpenMode::ExistingOnly);
    EXPECT_EQ(APChargeHistory::calculate(&store, APDateRange(start, end), APChargeHistory::Day).size(),
        points.size());

    // A week back: nothing recorded then, and the page ends where this
    // week's begins.
    const Result week = charge({QStringLiteral("--span"), QStringLiteral("week")});
    const Result weekBefore = charge(
        {QStringLiteral("--span"), QStringLiteral("week"), QStringLiteral("--page"), QStringLiteral("1")});
    ASSERT_EQ(weekBefore.exitCode, 0) << weekBefore.err.constData();
    // Points fall on five-minute marks from first: 0 to 35 minutes gives 8 on battery, and 60 to
    // 85 minutes gives 6 charging, so 14.
    EXPECT_EQ(week.json[QStringLiteral("points")].toArray().size(), 14) << "five-minute points";
    EXPECT_TRUE(weekBefore.json[QStringLiteral("points")].toArray().isEmpty());
    // The previous week's page ends exactly where the current one starts.
    EXPECT_EQ(weekBefore.json[QStringLiteral("end")], week.json[QStringLiteral("start")]);
    EXPECT_EQ(weekBefore.json[QStringLiteral("page")].toInt(), 1);

    // The same points for a spreadsheet: a header and a row each.
    const Result csv = runHistory(dataHome, {QStringLiteral("charge"), QStringLiteral("--csv")});
    ASSERT_EQ(csv.exitCode, 0) << csv.err.constData();
    // trimmed drops the final newline, so no empty row is counted.
    const QList<QByteArray> rows = csv.out.trimmed().split('\n');
    // One header row plus one row for each of the 70 points.
    ASSERT_EQ(rows.size(), 71);
    EXPECT_EQ(rows[0].trimmed(), QByteArray("date,charge,gapBefore"));
    // Row 41 is point 40, the first charging one: level 70, with its gap written as 1.
    EXPECT_TRUE(rows[41].trimmed().endsWith(",70,1")) << rows[41].constData();
}
