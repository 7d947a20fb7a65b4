// The history on the command line over a year of snapshots, kept by another
// program in the first schema version:
//   1. the pages before the store is brought up to date (read-only, as the
//      command leaves it),
//   2. the time the app takes to bring it up to date (open for writing),
//   3. the pages after, which must be byte for byte the same,
//   4. `Ampora --history year` as a whole command against a bare `sqlite3`
//      scan of the same rows (summed, not printed), in turns (interleaved, so that both see the
//      same machine load), each run a fresh process.
//
//   HistoryCommandBench [rounds]       default 30 rounds of each
//
// Goals: the update under 2 s; the year page at most 1.2x the bare scan.
#include "APSnapshotStore.h"
#include "HistorySchemaVersion1.h"
#include "ProcessTiming.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

using ProcessTiming::summarise;
using ProcessTiming::timeOneRun;

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "%s failed\n", what);
        std::exit(1);
    }
}

// One snapshot a minute through the year: an hour on battery, forty minutes
// charging, twenty fully charged, and an hour asleep every night.
void writeYear(const QString &path, double start, double end)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK, "sqlite3_open");
    check(sqlite3_exec(db, kHistorySchemaVersion1, nullptr, nullptr, nullptr) == SQLITE_OK, "schema");
    const QByteArray fill
        = QByteArrayLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                            "WHERE ")
        + QByteArray::number(start, 'f', 0) + " + 60 * (i + 1) <= " + QByteArray::number(end, 'f', 0)
        + ") INSERT INTO APSnapshot (date, chargeLevel, currentCharge, maxCharge, maxCapacity, cycles, "
          "isCharging, isConnectedToPowerSource, isFullyCharged, osxHealth, powerUsageWatts, temperature, "
          "timeRemainingEstimate) SELECT "
        + QByteArray::number(start, 'f', 0)
        + " + 60 * i, CASE WHEN i % 120 >= 100 THEN 100 ELSE 40 + i % 60 END, 2500, 4500, 5000, 312, "
          "i % 120 BETWEEN 60 AND 99, i % 120 >= 60, i % 120 >= 100, 'Good', 9.5, 31.5, "
          "CASE WHEN i % 120 >= 60 THEN -2 ELSE 7200 END FROM n WHERE i % 1440 NOT BETWEEN 180 AND 239";
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK, "begin");
    check(sqlite3_exec(db, fill.constData(), nullptr, nullptr, nullptr) == SQLITE_OK, "rows");
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, "commit");
    sqlite3_close(db);
}

QByteArray output(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    check(process.waitForFinished(120000) && process.exitCode() == 0, "a page");
    return process.readAllStandardOutput();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    const QString path = home.filePath(QStringLiteral("data/Ampora/Ampora.sqlite"));
    QDir().mkpath(QFileInfo(path).path());

    // Last year, the year page one back.
    const int year = QDate::currentDate().year() - 1;
    const double start = double(QDateTime(QDate(year, 1, 1), QTime(0, 0)).toSecsSinceEpoch());
    const double end = double(QDateTime(QDate(year, 12, 31), QTime(23, 59, 59)).toSecsSinceEpoch());
    writeYear(path, start, end);

    const QString ampora = QStringLiteral(AMPORA_COMMAND);
    const QList<QStringList> pages {
        {QStringLiteral("--history"), QStringLiteral("year"), QStringLiteral("--page"), QStringLiteral("1")},
        {QStringLiteral("--history"), QStringLiteral("year"), QStringLiteral("--page"), QStringLiteral("1"),
            QStringLiteral("--json")},
        {QStringLiteral("--history"), QStringLiteral("month"), QStringLiteral("--page"),
            QString::number(QDate::currentDate().month() + 6)},
        {QStringLiteral("--history"), QStringLiteral("day"), QStringLiteral("--page"),
            QString::number(QDate(year, 7, 1).daysTo(QDate::currentDate()))},
    };
    QList<QByteArray> before;
    for (const QStringList &page : pages)
        before.append(output(ampora, page));

    const std::vector<QByteArray> yearPage {"--history", "year", "--page", "1"};
    const QByteArray file = QFile::encodeName(path);
    // The same rows in the same order, summed so that printing half a
    // million lines does not weigh on the yardstick.
    const QByteArray bareScan = "SELECT sum(date), sum(isConnectedToPowerSource), sum(isCharging), "
                                "sum(isFullyCharged), sum(chargeLevel) FROM (SELECT date, "
                                "isConnectedToPowerSource, isCharging, isFullyCharged, chargeLevel FROM "
                                "APSnapshot WHERE date >= "
        + QByteArray::number(start, 'f', 0) + " AND date <= " + QByteArray::number(end, 'f', 0)
        + " ORDER BY date)";
    const std::vector<QByteArray> sqlite {"-readonly", file, bareScan};
    auto race = [&](const char *label, int count) {
        for (int i = 0; i < 3; ++i) {
            timeOneRun(ampora.toLocal8Bit(), yearPage);
            timeOneRun("sqlite3", sqlite);
        }
        std::vector<double> command, bare;
        for (int i = 0; i < count; ++i) {
            command.push_back(timeOneRun(ampora.toLocal8Bit(), yearPage));
            bare.push_back(timeOneRun("sqlite3", sqlite));
        }
        const ProcessTiming::Summary c = summarise(command);
        const ProcessTiming::Summary b = summarise(bare);
        std::printf("%s, %d rounds interleaved:\n", label, count);
        std::printf(
            "  Ampora --history year  median %7.2f ms  mean %7.2f ms\n", c.median * 1e3, c.mean * 1e3);
        std::printf(
            "  bare sqlite3 scan      median %7.2f ms  mean %7.2f ms\n", b.median * 1e3, b.mean * 1e3);
        std::printf("  ratio of medians: %.2f\n", c.median / b.median);
        return c.median / b.median;
    };
    race("version-1 store, before the update", std::max(1, rounds / 3));

    const double began = ProcessTiming::now();
    {
        APSnapshotStore store(path, APSnapshotStore::OpenMode::CreateIfMissing);
        check(store.isOpen(), "the update");
    }
    const double updated = ProcessTiming::now() - began;
    std::printf("update to the current schema (open for writing, close): %.0f ms (goal: under 2,000 ms)\n",
        updated * 1e3);

    bool same = true;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const bool equal = output(ampora, pages[i]) == before[i];
        same = same && equal;
        std::printf("  %-40s %s\n", qPrintable(pages[i].join(QLatin1Char(' '))),
            equal ? "same before and after" : "DIFFERS");
    }

    const double ratio = race("current store", rounds);
    std::printf("goal: at most 1.2x the bare scan: %s\n", ratio <= 1.2 ? "met" : "missed");
    return same ? 0 : 1;
}
