// What the history store costs the disk: the size of a year of snapshots
// (one a minute, as the recorder writes them), and the bytes written to
// the disk for each snapshot in steady use, one commit a snapshot with the
// store's own checkpoints, measured by the kernel (/proc/self/io
// write_bytes, so the folder must be on a disk, not a tmpfs).
//
//   StoreFootprintBench [FOLDER [PAGE_SIZE]]   (default: a new folder under
//   $TMPDIR, and the page size the store makes its files with)
//
// A plain driver, run by hand. Goals: a year <= 40 MB; <= 8 KB written a
// minute.
#include "APSnapshot.h"
#include "APSnapshotStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sqlite3.h>

namespace {
qint64 writtenBytes()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("write_bytes:"))
            return line.mid(12).trimmed().toLongLong();
    return -1;
}

qint64 fileSize(const QString &path)
{
    return QFileInfo(path).exists() ? QFileInfo(path).size() : 0;
}

double megabytes(qint64 bytes)
{
    return double(bytes) / 1e6;
}

// A new store file with another page size than SQLite's own.
void precreate(const QString &path, int pageSize)
{
    if (pageSize <= 0)
        return;
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK) {
        const QByteArray sql
            = "PRAGMA page_size=" + QByteArray::number(pageSize) + "; CREATE TABLE t(x); DROP TABLE t;";
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

constexpr double kStart = 1'700'000'000.0;

// Every field filled, as the recorder fills them on a laptop: an hour on
// battery, forty minutes charging and twenty full, over and over.
APSnapshot snapshotOfMinute(int minute)
{
    const int phase = minute % 120;
    APSnapshot s;
    s.date = kStart + minute * 60.0;
    s.isConnectedToPowerSource = phase >= 60;
    s.isCharging = phase >= 60 && phase < 100;
    s.isFullyCharged = phase >= 100;
    s.chargeLevel = phase < 60 ? 95.0 - phase : phase < 100 ? 35.0 + (phase - 60) * 1.6 : 100.0;
    s.currentCharge = quint64(*s.chargeLevel * 45);
    s.maxCharge = 4500 - minute / 20000;
    s.maxCapacity = 5000;
    s.cycles = 312 + minute / 2880;
    s.osxHealth = QStringLiteral("Good");
    s.powerUsageWatts = phase < 60 ? 9.5 + (minute % 17) * 0.3 : 28.0;
    s.temperature = 30.0 + (minute % 23) * 0.1;
    s.timeRemainingEstimate = phase < 60 ? (95.0 - phase) * 260.0 : -2.0;
    return s;
}
} // namespace

int main(int argc, char **argv)
{
    std::optional<QTemporaryDir> temporary;
    QString folder;
    if (argc > 1) {
        folder = QString::fromLocal8Bit(argv[1]);
        QDir().mkpath(folder);
    } else {
        temporary.emplace();
        folder = temporary->path();
    }

    constexpr int kYear = 365 * 1440;
    const int pageSize = argc > 2 ? std::atoi(argv[2]) : 0;
    const QString yearPath = folder + QStringLiteral("/year.sqlite");
    QFile::remove(yearPath);
    precreate(yearPath, pageSize);
    int saved = 0;
    {
        APSnapshotStore store(yearPath, APSnapshotStore::OpenMode::CreateIfMissing);
        for (int i = 0; i < kYear; ++i) {
            // An hour asleep each night, when nothing is recorded.
            if (i % 1440 >= 180 && i % 1440 < 240)
                continue;
            store.save(snapshotOfMinute(i));
            ++saved;
            if (i % 10000 == 0)
                store.waitForPendingSaves();
        }
    }
    const qint64 yearBytes = fileSize(yearPath) + fileSize(yearPath + QStringLiteral("-wal"));
    std::printf(
        "a year of snapshots (%d, one a minute, less an hour of sleep a night): %.1f MB, %.1f bytes a "
        "snapshot\n",
        saved, megabytes(yearBytes), double(yearBytes) / saved);

    // Steady use: a store a few days old, one snapshot (one commit) a
    // minute, long enough to cover several checkpoints.
    const QString steadyPath = folder + QStringLiteral("/steady.sqlite");
    QFile::remove(steadyPath);
    precreate(steadyPath, pageSize);
    APSnapshotStore store(steadyPath, APSnapshotStore::OpenMode::CreateIfMissing);
    constexpr int kWarmUp = 3 * 1440;
    for (int i = 0; i < kWarmUp; ++i)
        store.save(snapshotOfMinute(i));
    store.waitForPendingSaves();
    constexpr int kMinutes = 20 * APSnapshotStore::kCommitsPerCheckpoint;
    const qint64 before = writtenBytes();
    for (int i = 0; i < kMinutes; ++i) {
        store.save(snapshotOfMinute(kWarmUp + i));
        // One commit a minute, as the recorder makes them.
        store.waitForPendingSaves();
    }
    const qint64 written = writtenBytes() - before;
    std::printf("steady use, %d snapshots, one commit each: %.0f bytes written to the disk a minute\n",
        kMinutes, double(written) / kMinutes);
    return 0;
}
