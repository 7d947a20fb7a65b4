// Battery wear over a 5-year store (2.6 M one-minute snapshots) against a
// bare SQLite scan of the date and full-charge columns of the same rows.
// Target: within 2x the bare scan.
#include "APSnapshotStore.h"
#include "APWearCalculator.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

namespace {

constexpr int kMinutes = 5 * 525600;

QString storePath()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.path() + QStringLiteral("/Ampora.sqlite");
        // The store lays out the schema; the rows go in through one bulk
        // transaction, which the store's one-record saves would take minutes for.
        {
            APSnapshotStore store(file, APSnapshotStore::OpenMode::CreateIfMissing);
        }
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(file).constData(), &db);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db,
            "INSERT INTO APSnapshot (date, chargeLevel, currentCharge, maxCharge, maxCapacity, cycles, "
            "isCharging, isConnectedToPowerSource, isFullyCharged, osxHealth) "
            "VALUES (?, 57, 3000, ?, 5500, ?, 0, 0, 0, 'Good')",
            -1, &insert, nullptr);
        const double t0 = double(QDateTime(QDate(2019, 1, 1), QTime(0, 0)).toMSecsSinceEpoch()) / 1000.0;
        for (int i = 0; i < kMinutes; ++i) {
            sqlite3_bind_double(insert, 1, t0 + i * 60.0);
            // Wears a little every day, with the firmware's jitter on top.
            sqlite3_bind_int(insert, 2, 5400 - i / 1440 - (i % 7));
            sqlite3_bind_int(insert, 3, i / 1440);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return file;
    }();
    return path;
}

double bareScan(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT date, maxCharge FROM APSnapshot ORDER BY date", -1, &statement, nullptr);
    double sum = 0;
    while (sqlite3_step(statement) == SQLITE_ROW)
        sum += sqlite3_column_double(statement, 0) + double(sqlite3_column_int64(statement, 1));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return sum;
}

void BM_Wear(benchmark::State &state)
{
    const APSnapshotStore store(storePath(), APSnapshotStore::OpenMode::ExistingOnly);
    for (auto _ : state)
        benchmark::DoNotOptimize(APWearCalculator::calculate(&store, 80.0));
}
void BM_WearBareScan(benchmark::State &state)
{
    const QString path = storePath();
    for (auto _ : state)
        benchmark::DoNotOptimize(bareScan(path));
}

// Interleaved, so that both see the same machine load.
BENCHMARK(BM_WearBareScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Wear)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WearBareScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Wear)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        // One untimed pass each, so neither pays for the first read of the file
        // or ICU's first load of the time zone.
        const APSnapshotStore store(storePath(), APSnapshotStore::OpenMode::ExistingOnly);
        benchmark::DoNotOptimize(APWearCalculator::calculate(&store, 80.0));
        benchmark::DoNotOptimize(bareScan(storePath()));
    }
    benchmark::RunSpecifiedBenchmarks();
    std::printf("Target: BM_Wear within 2x BM_WearBareScan.\n");
    benchmark::Shutdown();
    return 0;
}
