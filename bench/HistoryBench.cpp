// Power history pages over large stores: the calculator against a bare
// SQLite scan of the same rows and against the plain algorithm.
//   year page: 525,600 one-minute snapshots (one year)
//   day page: one day out of a 5-year store (2.6 M snapshots)
// Targets: year page <= 100 ms and within 3x the bare scan; day page <= 5 ms.
#include "APSnapshotCalculator.h"
#include "APSnapshotStore.h"
#include "CyclingStore.h"
#include "HistoryOracle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

namespace {

// 365 days of 1,440 minutes, leap days ignored; the five-year store asks for five times as many,
// 2,628,000 minutes, before the nightly hour is skipped.
constexpr int kMinutesPerYear = 525600;

// One page to compute: the store, the date range, and the chart interval passed alike to the
// calculator and the oracle.
struct Fixture
{
    std::unique_ptr<APSnapshotStore> store;
    APDateRange range;
    int interval = 0;
};

// One folder for the whole run, so the stores built for the pages live until the program exits and
// are deleted with it.
QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Turns the start into seconds since the epoch, with a fraction, the unit the snapshot dates are
// written in.
std::unique_ptr<APSnapshotStore> makeStore(const QString &name, QDateTime start, int minutes)
{
    return makeCyclingStore(
        folder().path() + QLatin1Char('/') + name, double(start.toMSecsSinceEpoch()) / 1000.0, minutes);
}

Fixture &yearPage()
{
    // Built once, on first use, in a static: the three year benchmarks share this store instead of
    // each writing a year of rows again.
    static Fixture fixture = [] {
        Fixture f;
        f.store = makeStore(
            QStringLiteral("year.sqlite"), QDateTime(QDate(2023, 1, 1), QTime(0, 0)), kMinutesPerYear);
        // The range ends one second before the next year, so every minute written into the store
        // falls inside it.
        f.range = APDateRange(
            QDateTime(QDate(2023, 1, 1), QTime(0, 0)), QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)));
        f.interval = APChartIntervalMonth;
        return f;
    }();
    return fixture;
}

Fixture &dayPage()
{
    static Fixture fixture = [] {
        Fixture f;
        f.store = makeStore(QStringLiteral("fiveyears.sqlite"), QDateTime(QDate(2019, 1, 1), QTime(0, 0)),
            5 * kMinutesPerYear);
        // The day lies well inside the five years, so the page picks one day out of millions of
        // rows.
        f.range = APDateRange(
            QDateTime(QDate(2021, 6, 15), QTime(0, 0)), QDateTime(QDate(2021, 6, 15), QTime(23, 59, 59)));
        f.interval = APChartIntervalHour;
        return f;
    }();
    return fixture;
}

// SELECT date, flags ... ORDER BY date over the same rows, nothing else.
double bareScan(const Fixture &f)
{
    sqlite3 *db = nullptr;
    // Reads the store's file directly through SQLite, past the store's own classes, as the
    // yardstick the calculator is measured against.
    sqlite3_open_v2(QFile::encodeName(f.store->path()).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db,
        "SELECT date, isConnectedToPowerSource, isCharging, isFullyCharged, chargeLevel "
        "FROM APSnapshot WHERE date >= ? AND date <= ? ORDER BY date",
        -1, &statement, nullptr);
    // Bounds are in seconds, as when the store was built, and the query includes both ends.
    sqlite3_bind_double(statement, 1, double(f.range.startDate().toMSecsSinceEpoch()) / 1000.0);
    sqlite3_bind_double(statement, 2, double(f.range.endDate().toMSecsSinceEpoch()) / 1000.0);
    double sum = 0;
    // Summing every column makes each value be read out of its row; the sum is returned so that
    // DoNotOptimize keeps the work.
    while (sqlite3_step(statement) == SQLITE_ROW)
        sum += sqlite3_column_double(statement, 0) + sqlite3_column_int(statement, 1)
            + sqlite3_column_int(statement, 2) + sqlite3_column_int(statement, 3)
            + sqlite3_column_double(statement, 4);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return sum;
}

void BM_YearPage(benchmark::State &state)
{
    Fixture &f = yearPage();
    for (auto _ : state)
        benchmark::DoNotOptimize(APSnapshotCalculator::calculateData(f.store.get(), f.range, f.interval));
}
void BM_YearPageBareScan(benchmark::State &state)
{
    Fixture &f = yearPage();
    for (auto _ : state)
        benchmark::DoNotOptimize(bareScan(f));
}
void BM_YearPageOracle(benchmark::State &state)
{
    Fixture &f = yearPage();
    for (auto _ : state)
        benchmark::DoNotOptimize(historyOracle(*f.store, f.range, f.interval));
}
void BM_DayPageOn5YearStore(benchmark::State &state)
{
    Fixture &f = dayPage();
    for (auto _ : state)
        benchmark::DoNotOptimize(APSnapshotCalculator::calculateData(f.store.get(), f.range, f.interval));
}
void BM_DayPageOn5YearStoreBareScan(benchmark::State &state)
{
    Fixture &f = dayPage();
    for (auto _ : state)
        benchmark::DoNotOptimize(bareScan(f));
}
void BM_DayPageOn5YearStoreOracle(benchmark::State &state)
{
    Fixture &f = dayPage();
    for (auto _ : state)
        benchmark::DoNotOptimize(historyOracle(*f.store, f.range, f.interval));
}

BENCHMARK(BM_YearPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearPageBareScan)->Unit(benchmark::kMillisecond);
// Only one iteration of the plain algorithm over the whole year is timed.
BENCHMARK(BM_YearPageOracle)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DayPageOn5YearStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayPageOn5YearStoreBareScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayPageOn5YearStoreOracle)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration for the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Prints as the console reporter does, then keeps the real time of each run that is not an
    // aggregate such as a mean. The adjusted time is in the run's unit; divided by that unit's
    // multiplier it is seconds, and times 1000 milliseconds, so 42 in kMillisecond stays 42.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration)
                milliseconds[QString::fromStdString(run.benchmark_name())]
                    = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1000.0;
    }
    // Keyed by the name as reported, suffixes included; a later run under the same name replaces
    // the earlier one.
    QMap<QString, double> milliseconds;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Names may carry suffixes such as "/iterations:1".
    auto timeOf = [&reporter](const char *name) {
        for (auto it = reporter.milliseconds.cbegin(); it != reporter.milliseconds.cend(); ++it)
            if (it.key() == QLatin1String(name)
                || it.key().startsWith(QLatin1String(name) + QLatin1Char('/')))
                return it.value();
        return 0.0;
    };
    // Prints nothing unless both ran with a positive time, so a benchmark left out by a filter
    // drops its line; 60 ms against 25 ms prints 2.40x.
    auto ratio = [&timeOf](const char *a, const char *b) {
        const double x = timeOf(a);
        const double y = timeOf(b);
        if (x > 0 && y > 0)
            std::printf("%-32s %8.2f ms  %6.2fx of %s\n", a, x, x / y, b);
    };
    std::printf("\nRatios (same run):\n");
    ratio("BM_YearPage", "BM_YearPageBareScan");
    ratio("BM_YearPage", "BM_YearPageOracle");
    ratio("BM_DayPageOn5YearStore", "BM_DayPageOn5YearStoreBareScan");
    ratio("BM_DayPageOn5YearStore", "BM_DayPageOn5YearStoreOracle");
    std::printf("Targets: year page <= 100 ms and <= 3x the bare scan; day page <= 5 ms.\n");
    benchmark::Shutdown();
    return 0;
}
