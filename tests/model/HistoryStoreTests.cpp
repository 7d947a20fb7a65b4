/*
 * Exercises APSnapshotStore end to end against real SQLite files: creating, opening, migrating
 * from the hand-written schemas of HistorySchemaVersion1.h, saving and finding by predicate. Each
 * test builds its file in a fresh folder from TestEnvironment, then checks the result twice:
 * through the store's own API, and through sqlValue, queryPlan and execSql, which open connections
 * of their own and so see the file as another program would. Saves are queued, so a test calls
 * waitForPendingSaves before any find or file check that depends on them. Quit, crash and
 * permission cases run the helper program named by AMPORA_HISTORY_WRITER under QProcess, and log
 * expectations count lines caught by LogCapture.
 */
#include "APSnapshotStore.h"
#include "HistorySchemaVersion1.h"
#include "HistoryStoreFixtures.h"
#include "LogCapture.h"
#include "PLClock.h"
#include "PollUntil.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace HistoryFixtures;

namespace {

// Runs SQL on a file with a connection of the test's own.
QString sqlValue(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(
        QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_stmt *statement = nullptr;
    QString result;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    } else {
        result = QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}

// The plan SQLite chooses for a query, its steps joined.
QString queryPlan(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    QStringList steps;
    // Column 3 of an EXPLAIN QUERY PLAN row is its detail text, the part that names a table scan
    // or an index. The connection is opened without SQLITE_OPEN_CREATE, so the check cannot make a
    // file that is missing.
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            steps << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 3)));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return steps.join(u'\n');
}

// Runs one or more semicolon-separated statements and reports only success or failure. On a new
// file the connection keeps SQLite's default rollback journal, so the files made here are not in
// WAL mode, as another program might leave them.
bool execSql(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(
        QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const bool ok = sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// A store of a newer Ampora in WAL mode. With `hotWal` its last saves are
// still in the -wal, as that Ampora left them when it was killed (the -shm
// beside it is only SQLite's index of the -wal, rebuilt by any reader).
void makeNewerWalStore(const QString &path, bool hotWal)
{
    // The store is first built under another name, so the copies at path can be taken at a chosen
    // moment.
    const QString live = path + QStringLiteral(".live");
    sqlite3 *db = nullptr;
    sqlite3_open_v2(
        QFile::encodeName(live).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // With automatic checkpoints off, every write made after this stays in the -wal until the
    // connection closes.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;", nullptr, nullptr, nullptr);
    sqlite3_exec(db, kHistorySchemaVersion1, nullptr, nullptr, nullptr);
    // A user_version of 99 is far past any version the store reads, so opening the copy must end
    // in the "newer" refusal.
    sqlite3_exec(db, "INSERT INTO APSnapshot (date) VALUES (1000); PRAGMA user_version = 99;", nullptr,
        nullptr, nullptr);
    if (hotWal) {
        // These copies are taken while the connection is still open. The writes made since WAL
        // mode was set, user_version 99 among them, exist only in the copied -wal, so only a
        // reader that applies the -wal sees the newer version.
        QFile::copy(live, path);
        QFile::copy(live + QStringLiteral("-wal"), path + QStringLiteral("-wal"));
        QFile::copy(live + QStringLiteral("-shm"), path + QStringLiteral("-shm"));
    }
    // Closing the last connection checkpoints the -wal into the file and removes it, so without
    // hotWal the copy below is one self-contained file.
    sqlite3_close(db);
    if (!hotWal)
        QFile::copy(live, path);
    QFile::remove(live);
}

// Returns only the permission bits, such as 0600, or -1 when stat fails, so a missing file never
// matches an expected mode.
int mode(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

TEST(HistoryStore, FirstLaunchCreatesThePrivateStoreInTheDataFolderAndRoundTrips)
{
    // The store belongs in an Ampora folder under the test's data home. The assertion that nothing
    // exists there yet is what makes this test show creation.
    const QString expected = TestEnvironment::dataHome() + QStringLiteral("/Ampora/Ampora.sqlite");
    ASSERT_EQ(APSnapshotStore::defaultStorePath(), expected);
    ASSERT_FALSE(QFileInfo::exists(expected));

    auto owned = std::make_unique<APSnapshotStore>(
        APSnapshotStore::defaultStorePath(), APSnapshotStore::OpenMode::CreateIfMissing);
    APSnapshotStore *store = owned.get();
    ASSERT_TRUE(store->isOpen());
    EXPECT_EQ(store->path(), expected);
    // 0600 on the file and 0700 on the folder made for it let only the owner read the history.
    EXPECT_EQ(mode(expected), 0600);
    EXPECT_EQ(mode(QFileInfo(expected).absolutePath()), 0700);

    // A fractional date (.25) and charge (99.5) check that REAL columns come back exactly.
    APSnapshot full = snapshot(1700000000.25, State::Charging, 99.5);
    // Of this snapshot from create(), only date and osxHealth are set. The test expects
    // chargeLevel to come back with no value, so unset fields must round-trip as missing, not as
    // zero.
    APSnapshot sparse = store->create();
    sparse.date = 1700000060;
    sparse.osxHealth = QStringLiteral("");
    store->save(full);
    store->save(sparse);
    // The two saves are queued; this wait makes them visible to find.
    store->waitForPendingSaves();

    // Both dates, 1700000000.25 and 1700000060, fall between 1 and 2e9. find returns them in date
    // order, so index 0 is full.
    const std::vector<APSnapshot> found = store->find(APSnapshotPredicate::dateRange(1.0, 2e9));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], full);
    EXPECT_EQ(found[1], sparse);
    EXPECT_FALSE(found[1].osxHealth.isNull()) << "an empty health text stays empty, not missing";
    EXPECT_FALSE(found[1].chargeLevel.has_value());

    // WAL mode and user_version are stored in the file, so this separate connection sees them too.
    EXPECT_EQ(sqlValue(expected, "PRAGMA journal_mode"), QStringLiteral("wal"));
    EXPECT_EQ(sqlValue(expected, "PRAGMA user_version").toInt(), APSnapshotStore::DB_VERSION);
    EXPECT_EQ(sqlValue(expected, "PRAGMA page_size").toInt(), 2048)
        << "a commit rewrites two pages of this size";
    // Until a checkpoint the -wal holds the same records as the file, so it must be just as
    // private.
    EXPECT_EQ(mode(expected + QStringLiteral("-wal")), 0600);
}

// A fresh account may have no data folder at all: every missing folder on the
// way is made, each private, and the first snapshot lands.
TEST(HistoryStore, FirstLaunchMakesEveryMissingFolderOnTheWay)
{
    // root stands for an empty home: only this folder exists, and .local, share and Ampora must
    // all be made, each with mode 0700.
    const QString root = TestEnvironment::makeFolder(QStringLiteral("fresh"));
    const QString path = root + QStringLiteral("/.local/share/Ampora/Ampora.sqlite");
    APSnapshotStore store(path, APSnapshotStore::OpenMode::CreateIfMissing);
    ASSERT_TRUE(store.isOpen());
    for (const char *folder : {"/.local", "/.local/share", "/.local/share/Ampora"})
        EXPECT_EQ(mode(root + QLatin1String(folder)), 0700) << folder;
    EXPECT_EQ(mode(path), 0600);
    store.save(snapshot(1000, State::OnBattery));
    store.waitForPendingSaves();
    EXPECT_EQ(store.find(APSnapshotPredicate::dateRange(0.0, 2000.0)).size(), 1u);
}

TEST(HistoryStore, AFileInTheDocumentsFolderIsPreferred)
{
    // A file at Documents/Ampora.sqlite is what defaultStorePath should pick. The store is made
    // and closed inside the scope, so only the file is left when the check runs.
    const QString documents = TestEnvironment::home() + QStringLiteral("/Documents/Ampora.sqlite");
    {
        APSnapshotStore store(documents, APSnapshotStore::OpenMode::CreateIfMissing);
        ASSERT_TRUE(store.isOpen());
    }
    EXPECT_EQ(APSnapshotStore::defaultStorePath(), documents);
    // Once that file is gone, the default goes back to the data folder.
    QFile::remove(documents);
    EXPECT_NE(APSnapshotStore::defaultStorePath(), documents);
}

// A version-1 file written by another program (rollback journal, NULLs where
// the recorder never leaves them) opens with every record intact.
TEST(HistoryStore, AVersionOneFileFromElsewhereOpensWithEveryRecordIntact)
{
    const QString path = TestEnvironment::makeFolder(QStringLiteral("v1")) + QStringLiteral("/Ampora.sqlite");
    // execSql writes with a rollback journal, so the store is handed a file that is not in WAL
    // mode and is expected to switch it.
    ASSERT_TRUE(execSql(path, kHistorySchemaVersion1));
    // Row 2 has a NULL charge and an empty health text; row 3 has a NULL health, NULL watts and
    // NULL temperature. Each must come back missing or empty exactly as it was stored.
    ASSERT_TRUE(execSql(path,
        "INSERT INTO APSnapshot (date, chargeLevel, currentCharge, maxCharge, maxCapacity, "
        "cycles, isCharging, isConnectedToPowerSource, isFullyCharged, osxHealth, "
        "powerUsageWatts, temperature, timeRemainingEstimate) VALUES "
        "(1000, 50.5, 2500, 5000, 5500, 12, 0, 0, 0, 'Good', 6.25, 30.5, 3600),"
        "(1060, NULL, 2600, 5000, 5500, 12, 1, 1, 0, '', 0, 31, -2),"
        "(1120, 100, 5000, 5000, 5500, 13, 0, 1, 1, NULL, NULL, NULL, -1)"));
    // A daily record that nothing here reads: it must come through the update untouched, counted
    // below as 1.
    ASSERT_TRUE(execSql(path, "INSERT INTO APDailySnapshot (date, secondsCharging) VALUES (1000, 60)"));

    APSnapshotStore store(path, APSnapshotStore::OpenMode::CreateIfMissing);
    store.waitForPendingSaves(); // the update
    ASSERT_TRUE(store.isOpen());
    // The update must raise user_version to DB_VERSION and turn on WAL mode.
    EXPECT_EQ(sqlValue(path, "PRAGMA user_version").toInt(), APSnapshotStore::DB_VERSION);
    EXPECT_EQ(sqlValue(path, "PRAGMA journal_mode"), QStringLiteral("wal"));
    EXPECT_EQ(sqlValue(path, "SELECT count(*) FROM APDailySnapshot"), QStringLiteral("1"));

    const std::vector<APSnapshot> found = store.find(APSnapshotPredicate::dateRange(0.0, 5000.0));
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].chargeLevel, 50.5);
    EXPECT_EQ(found[0].osxHealth, QStringLiteral("Good"));
    EXPECT_EQ(found[0].timeRemainingEstimate, 3600.0);
    EXPECT_FALSE(found[1].chargeLevel.has_value());
    EXPECT_EQ(found[1].isCharging, true);
    EXPECT_EQ(found[1].osxHealth, QStringLiteral(""));
    EXPECT_TRUE(found[2].osxHealth.isNull());
    EXPECT_FALSE(found[2].powerUsageWatts.has_value());
    // cycles 13 comes back as an unsigned value, as the 13u shows.
    EXPECT_EQ(found[2].cycles, 13u);

    // A save made after the update lands beside the three old rows, giving 4.
    store.save(snapshot(1180, State::Full));
    store.waitForPendingSaves();
    EXPECT_EQ(store.find(APSnapshotPredicate::dateRange(0.0, 5000.0)).size(), 4u);
}

// Files that are not ours to change: each is left byte for byte as it was,
// the store logs one line, drops saves and finds nothing.
TEST(HistoryStore, UnusableFilesAreLeftUntouchedAndTheHistoryIsEmpty)
{
    // Each case builds one kind of unusable file at the path and names the one log fragment the
    // store is expected to write for it.
    struct Case
    {
        const char *name;
        std::function<void(const QString &path)> make;
        const char *logFragment;
    } cases[] = {
        {"garbage",
            [](const QString &path) {
                // 200 copies of a 46-byte line make a 9,200-byte text file that SQLite cannot read
                // as a database.
                TestEnvironment::writeFile(
                    path, QByteArray("this is not a database, it is a shopping list\n").repeated(200));
            },
            "cannot be read"},
        {"newer schema",
            [](const QString &path) {
                // A rollback-journal file with a user_version of 99, beyond what the store reads.
                execSql(path, kHistorySchemaVersion1);
                execSql(path, "INSERT INTO APSnapshot (date) VALUES (1000); PRAGMA user_version = 99;");
            },
            "newer than this Ampora reads"},
        {"newer schema in WAL mode", [](const QString &path) { makeNewerWalStore(path, false); },
            "newer than this Ampora reads"},
        {"newer schema with saves still in its -wal",
            [](const QString &path) { makeNewerWalStore(path, true); }, "newer than this Ampora reads"},
        {"someone else's database",
            [](const QString &path) {
                // A valid SQLite file with no APSnapshot table. The store must refuse it rather
                // than add its own tables to it.
                execSql(path, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('x');");
            },
            "did not write"},
        {"a folder where the file should be",
            [](const QString &path) { QDir().mkpath(path + QStringLiteral("/x")); }, "Could not open"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = TestEnvironment::makeFolder(QStringLiteral("bad"));
        const QString path = folder + QStringLiteral("/Ampora.sqlite");
        c.make(path);
        // The file, its -wal and the folder listing are captured before the open. All three must
        // match afterwards, so the store may not write, checkpoint, delete or create anything
        // beside them.
        const QByteArray before = TestEnvironment::readFile(path);
        const QByteArray walBefore = TestEnvironment::readFile(path + QStringLiteral("-wal"));
        const QStringList entriesBefore = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        // A LogCapture is made for each case, so each count covers one store.
        LogCapture log;
        {
            APSnapshotStore store(path, APSnapshotStore::OpenMode::CreateIfMissing);
            EXPECT_FALSE(store.isOpen());
            EXPECT_EQ(log.count(QString::fromLatin1(c.logFragment)), 1)
                << qPrintable(log.lines().join(u'\n'));
            // Two saves are made, yet the test expects a single "snapshots are not saved" line:
            // the loss is told once, not once per snapshot.
            store.save(snapshot(2000, State::OnBattery));
            store.save(snapshot(2060, State::OnBattery));
            store.waitForPendingSaves();
            EXPECT_TRUE(store.find(APSnapshotPredicate::dateRange(0.0, 1e10)).empty());
            EXPECT_EQ(log.count(QStringLiteral("snapshots are not saved")), 1);
        }
        // These checks run after the store's scope has ended, so its destructor is covered as
        // well.
        EXPECT_EQ(TestEnvironment::readFile(path), before);
        EXPECT_EQ(TestEnvironment::readFile(path + QStringLiteral("-wal")), walBefore);
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), entriesBefore);
    }
}

TEST(HistoryStore, ExistingOnlyNeverCreatesAFile)
{
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("absent"));
    const QString path = folder + QStringLiteral("/sub/Ampora.sqlite");
    LogCapture log;
    // ExistingOnly on a path whose folder does not exist: the store must create neither sub nor
    // the file, and log only once.
    APSnapshotStore store(path, APSnapshotStore::OpenMode::ExistingOnly);
    EXPECT_FALSE(store.isOpen());
    EXPECT_TRUE(store.find(APSnapshotPredicate::dateRange(0.0, 1e10)).empty());
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/sub")));
    EXPECT_EQ(log.count(QStringLiteral("No history store")), 1);
}

TEST(HistoryStore, DateRangeIncludesBothEnds)
{
    auto store = makeStore();
    // 999.999 and 2000.001 lie just outside 1000 to 2000, so the inclusive range keeps 1000, 1500
    // and 2000.
    for (double t : {999.999, 1000.0, 1500.0, 2000.0, 2000.001})
        store->save(snapshot(t, State::OnBattery));
    store->waitForPendingSaves();
    const std::vector<APSnapshot> found = store->find(APSnapshotPredicate::dateRange(1000.0, 2000.0));
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found.front().date, 1000.0);
    EXPECT_EQ(found.back().date, 2000.0);
    // Sorted by date, whatever the order of saving.
    store->save(snapshot(1200.0, State::OnBattery));
    // 1200 was saved last but comes back second of the four, between 1000 and 1500.
    store->waitForPendingSaves();
    const std::vector<APSnapshot> again = store->find(APSnapshotPredicate::dateRange(1000.0, 2000.0));
    ASSERT_EQ(again.size(), 4u);
    EXPECT_EQ(again[1].date, 1200.0);
}

// The category conditions select the same records in SQL and in memory,
// missing values included.
TEST(HistoryStore, CategoryConditionsAgreeInSqlAndInMemory)
{
    auto store = makeStore();
    // Every combination of the three flags and the level, each of them missing, off or on: 3 x 3 x
    // 3 x 3 = 81 snapshots, dated 1 to 81.
    const std::optional<bool> flags[] = {std::nullopt, false, true};
    const std::optional<double> levels[] = {std::nullopt, 50.0, 100.0};
    double t = 0;
    std::vector<APSnapshot> all;
    for (const auto &charging : flags)
        for (const auto &connected : flags)
            for (const auto &full : flags)
                for (const auto &level : levels) {
                    APSnapshot s;
                    // The dates are unique and increasing, so the SQL results, returned in date
                    // order, can be compared with the in-memory list kept in save order.
                    s.date = ++t;
                    s.isCharging = charging;
                    s.isConnectedToPowerSource = connected;
                    s.isFullyCharged = full;
                    s.chargeLevel = level;
                    store->save(s);
                    all.push_back(s);
                }
    store->waitForPendingSaves();
    // For each category, the dates that SQL selects must equal those that evaluate() accepts. NULL
    // is where the two could differ, since in SQL a comparison with NULL selects nothing.
    for (const auto &category : {APSnapshotPredicate::onBattery(), APSnapshotPredicate::charging(),
             APSnapshotPredicate::fullyCharged()}) {
        SCOPED_TRACE(category.sql().toStdString());
        std::vector<double> inSql;
        for (const APSnapshot &s : store->find(category))
            inSql.push_back(s.date);
        std::vector<double> inMemory;
        for (const APSnapshot &s : all)
            if (category.evaluate(s))
                inMemory.push_back(s.date);
        EXPECT_EQ(inSql, inMemory);
        // Each category must match at least one of the 81, so a predicate that is false on both
        // sides cannot pass.
        EXPECT_FALSE(inSql.empty());
    }
    // A worked case of this text: with chargeLevel missing, isFullyCharged 1 and connected 1 it
    // gives (NULL OR 1) AND 1, which is true, so the record is selected. With isFullyCharged
    // missing as well it gives NULL, and the record is left out.
    EXPECT_EQ(APSnapshotPredicate::fullyCharged().sql(),
        QStringLiteral("((chargeLevel = ? OR isFullyCharged = ?) AND isConnectedToPowerSource = ?)"));
    // The bindings fill the three placeholders in order: chargeLevel = 100, isFullyCharged = 1,
    // isConnectedToPowerSource = 1.
    EXPECT_EQ(APSnapshotPredicate::fullyCharged().bindings(), (QList<double> {100, 1, 1}));
}

// Saves still queued when the app quits normally are all written before the
// process ends.
TEST(HistoryStore, QuittingWritesEverySaveStillQueued)
{
    const QString dataHome = TestEnvironment::makeFolder(QStringLiteral("quit"));
    QProcess writer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // XDG_DATA_HOME points at a fresh folder, so the writer's default store lands at
    // dataHome/Ampora/Ampora.sqlite, the path read below.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    writer.setProcessEnvironment(environment);
    // The writer is started with --quit-after 20000. It must exit normally with code 0 within 60
    // seconds; otherwise its stderr is shown.
    writer.start(QString::fromLocal8Bit(qgetenv("AMPORA_HISTORY_WRITER")),
        {QStringLiteral("--quit-after"), QStringLiteral("20000")});
    ASSERT_TRUE(writer.waitForFinished(60000));
    ASSERT_EQ(writer.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().constData();

    const QString path = dataHome + QStringLiteral("/Ampora/Ampora.sqlite");
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal"))) << "closed, with the -wal folded in";
    // All 20000 rows must be in the file; none may be lost from the queue.
    EXPECT_EQ(sqlValue(path, "SELECT count(*) FROM APSnapshot"), QStringLiteral("20000"));
}

// A writer killed mid-stream loses at most the snapshot it was writing; the
// file opens cleanly afterwards.
TEST(HistoryStore, KillDuringWritesLosesAtMostTheSnapshotBeingWritten)
{
    const QString path
        = TestEnvironment::makeFolder(QStringLiteral("kill")) + QStringLiteral("/Ampora.sqlite");
    QProcess writer;
    writer.setProgram(QString::fromLocal8Bit(qgetenv("AMPORA_HISTORY_WRITER")));
    // Given only a path, the writer's stdout is read as one number per line, each the count of
    // saves it acknowledges.
    writer.setArguments({path});
    writer.start();
    ASSERT_TRUE(writer.waitForStarted());
    int acknowledged = 0;
    QByteArray buffer;
    // Reads until 300 saves are acknowledged; each wait gives up after 30 seconds without output.
    while (acknowledged < 300 && writer.waitForReadyRead(30000)) {
        buffer += writer.readAllStandardOutput();
        // A read can end in the middle of a line. Every complete line updates acknowledged, and
        // the last piece, possibly partial, is kept in buffer for the next read: "12\n13\n1" sets
        // 13 and keeps "1".
        const QList<QByteArray> lines = buffer.split('\n');
        for (int i = 0; i + 1 < lines.size(); ++i)
            acknowledged = lines.at(i).toInt();
        buffer = lines.last();
    }
    ASSERT_GE(acknowledged, 300);
    // SIGKILL gives the writer no chance to close or checkpoint, so all that remains is what was
    // already in the file and its -wal.
    writer.kill(); // SIGKILL
    writer.waitForFinished();

    // This connection applies whatever the killed writer left in the -wal before it checks the
    // file.
    EXPECT_EQ(sqlValue(path, "PRAGMA integrity_check"), QStringLiteral("ok"));
    APSnapshotStore store(path, APSnapshotStore::OpenMode::ExistingOnly);
    ASSERT_TRUE(store.isOpen());
    const size_t count = store.find(APSnapshotPredicate::dateRange(0.0, 1e10)).size();
    // Every acknowledged save must be there. More are allowed, since saves written after the last
    // line read were never counted.
    EXPECT_GE(count, size_t(acknowledged));
}

// The first migration: a version-1 file gains the covering index of the
// history pages in one step, with every record intact, and the pages are
// then read from the index alone.
TEST(HistoryStore, AVersionOneFileMigratesToTheCoveringIndex)
{
    const QString path
        = TestEnvironment::makeFolder(QStringLiteral("v1to2")) + QStringLiteral("/Ampora.sqlite");
    ASSERT_TRUE(execSql(path, kHistorySchemaVersion1));
    // 1000 rows, i = 0 to 999, dated 1000 + 60 i. i % 3 > 0 marks a row connected, so the 334 rows
    // with i % 3 = 0 (0, 3, ..., 999) are on battery.
    ASSERT_TRUE(execSql(path,
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
        "INSERT INTO APSnapshot (date, chargeLevel, isCharging, isConnectedToPowerSource, isFullyCharged, "
        "osxHealth) SELECT 1000 + 60 * i, i % 101, i % 2, i % 3 > 0, i % 5 = 0, 'Good' FROM n"));
    // A fingerprint of the indexed columns in id order, compared after the migration to show that
    // no row changed or moved.
    const QString before = sqlValue(path,
        "SELECT group_concat(date || ',' || chargeLevel || ',' || isCharging || ',' || "
        "isConnectedToPowerSource || ',' || isFullyCharged, ';') FROM (SELECT * FROM APSnapshot ORDER BY "
        "id)");

    APSnapshotStore store(path, APSnapshotStore::OpenMode::CreateIfMissing);
    store.waitForPendingSaves(); // the update
    ASSERT_TRUE(store.isOpen());
    EXPECT_EQ(sqlValue(path, "PRAGMA user_version").toInt(), APSnapshotStore::DB_VERSION);
    EXPECT_EQ(sqlValue(path, "SELECT count(*) FROM APSnapshot"), QStringLiteral("1000"));
    EXPECT_EQ(sqlValue(path,
                  "SELECT group_concat(date || ',' || chargeLevel || ',' || isCharging || ',' || "
                  "isConnectedToPowerSource || ',' || isFullyCharged, ';') FROM (SELECT * FROM APSnapshot "
                  "ORDER BY id)"),
        before);
    EXPECT_EQ(sqlValue(path, "PRAGMA integrity_check"), QStringLiteral("ok"));
    // The columns and conditions of a history-page query. A plan that names the covering index
    // answers it without reading table rows.
    const QString usedPlan = queryPlan(path,
        "EXPLAIN QUERY PLAN SELECT date, chargeLevel, isCharging, isConnectedToPowerSource, isFullyCharged "
        "FROM APSnapshot WHERE date >= 1000 AND date <= 50000 AND isConnectedToPowerSource = 0 ORDER BY "
        "date");
    EXPECT_TRUE(usedPlan.contains(QStringLiteral("COVERING INDEX APSnapshot_history")))
        << qPrintable(usedPlan);
    // PowerState asks for only the power columns; 334 is the on-battery count worked out above.
    EXPECT_EQ(
        store.find(APSnapshotPredicate::onBattery(), APSnapshotStore::Columns::PowerState).size(), 334u);
}

// A version-2 file loses the date index that the history index made
// redundant, keeps every record, and still answers date ranges from an
// index.
TEST(HistoryStore, AVersionTwoFileMigratesWithEveryRecord)
{
    const QString path
        = TestEnvironment::makeFolder(QStringLiteral("v2to3")) + QStringLiteral("/Ampora.sqlite");
    ASSERT_TRUE(execSql(path, kHistorySchemaVersion1));
    // The version-2 step written inline: the same index that kHistorySchemaVersion2Step adds.
    ASSERT_TRUE(execSql(path,
        "CREATE INDEX APSnapshot_history ON APSnapshot(date, isConnectedToPowerSource, isCharging, "
        "isFullyCharged, chargeLevel); PRAGMA user_version = 2;"));
    // 2000 rows with every column filled, including an empty health text every seventh row and a
    // -2 estimate whenever the row is connected. The fingerprint below therefore covers all
    // fourteen columns.
    ASSERT_TRUE(execSql(path,
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1999) "
        "INSERT INTO APSnapshot (date, chargeLevel, currentCharge, maxCharge, maxCapacity, cycles, "
        "isCharging, isConnectedToPowerSource, isFullyCharged, osxHealth, powerUsageWatts, temperature, "
        "timeRemainingEstimate) SELECT 1000 + 60 * i, i % 101, 3000 + i, 5000, 5200, 100 + i / 500, i % 2, "
        "i % 3 > 0, i % 5 = 0, CASE WHEN i % 7 = 0 THEN '' ELSE 'Good' END, i / 100.0, 30 + i % 9, "
        "CASE WHEN i % 3 > 0 THEN -2 ELSE 60 * i END FROM n"));
    const char *everything
        = "SELECT group_concat(id || ',' || date || ',' || chargeLevel || ',' || currentCharge "
          "|| ',' || maxCharge || ',' || maxCapacity || ',' || cycles || ',' || isCharging || "
          "',' || isConnectedToPowerSource || ',' || isFullyCharged || ',' || osxHealth || ',' "
          "|| powerUsageWatts || ',' || temperature || ',' || timeRemainingEstimate, ';') "
          "FROM (SELECT * FROM APSnapshot ORDER BY id)";
    const QString before = sqlValue(path, everything);

    APSnapshotStore store(path, APSnapshotStore::OpenMode::CreateIfMissing);
    store.waitForPendingSaves(); // the update
    ASSERT_TRUE(store.isOpen());
    // The test pins the target as version 3, the number the update log line names in a later test.
    EXPECT_EQ(sqlValue(path, "PRAGMA user_version"), QStringLiteral("3"));
    EXPECT_EQ(sqlValue(path, "SELECT count(*) FROM APSnapshot"), QStringLiteral("2000"));
    EXPECT_EQ(sqlValue(path, everything), before);
    EXPECT_EQ(sqlValue(path, "PRAGMA integrity_check"), QStringLiteral("ok"));
    // Only APSnapshot_history may be left; version 1's APSnapshot_date index must be gone.
    EXPECT_EQ(sqlValue(path,
                  "SELECT group_concat(name) FROM sqlite_master WHERE type = 'index' AND tbl_name = "
                  "'APSnapshot'"),
        QStringLiteral("APSnapshot_history"));
    // SELECT * needs columns outside the index, so the plan is expected to use the index for the
    // range without covering it.
    const QString rangePlan = queryPlan(path,
        "EXPLAIN QUERY PLAN SELECT * FROM APSnapshot WHERE date >= 1000 AND date <= 50000 ORDER BY date");
    EXPECT_TRUE(rangePlan.contains(QStringLiteral("USING INDEX APSnapshot_history")))
        << qPrintable(rangePlan);
    // The range 1000 to 1000 + 60 * 99 takes i = 0 through 99: 100 rows.
    EXPECT_EQ(store.find(APSnapshotPredicate::dateRange(1000, 1000 + 60 * 99)).size(), 100u);

    // A new save lands in the migrated file beside the old records.
    APSnapshot s;
    // 1e9 is later than every old date, the last of which is 1000 + 60 * 1999. Every field but the
    // charge stays unset.
    s.date = 1e9;
    s.chargeLevel = 42;
    store.save(s);
    store.waitForPendingSaves();
    EXPECT_EQ(sqlValue(path, "SELECT count(*) FROM APSnapshot"), QStringLiteral("2001"));
}

// Commits go to the WAL without a sync of their own; every
// kCommitsPerCheckpoint commits they are folded into the file. The file
// alone (copied without its -wal) shows when that happened.
TEST(HistoryStore, CommitsReachTheFileAtEachCheckpoint)
{
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("checkpoint"));
    const QString path = folder + QStringLiteral("/Ampora.sqlite");
    const QString copy = folder + QStringLiteral("/copy.sqlite");
    // Copying only the main file shows what checkpoints have written; records that are only in the
    // -wal are absent from the copy.
    const auto recordsInTheFileAlone = [&] {
        QFile::remove(copy);
        QFile::copy(path, copy);
        return sqlValue(copy, "SELECT count(*) FROM APSnapshot").toInt();
    };
    APSnapshotStore store(path, APSnapshotStore::OpenMode::CreateIfMissing);
    ASSERT_TRUE(store.isOpen());
    EXPECT_EQ(sqlValue(path, "PRAGMA journal_mode"), QStringLiteral("wal"));
    const auto saveOne = [&store](int i) {
        APSnapshot s;
        s.date = 1e9 + 60.0 * i;
        s.chargeLevel = 50;
        store.save(s);
        store.waitForPendingSaves(); // one commit each, as the recorder makes them
    };
    int saved = 0;
    // With kCommitsPerCheckpoint equal to N, the first N - 1 commits stay in the -wal and the Nth
    // folds all N into the file. Commit N + 1 then stays out of the file until the next
    // checkpoint.
    while (saved < APSnapshotStore::kCommitsPerCheckpoint - 1)
        saveOne(++saved);
    EXPECT_EQ(recordsInTheFileAlone(), 0) << "still only in the WAL";
    saveOne(++saved);
    EXPECT_EQ(recordsInTheFileAlone(), APSnapshotStore::kCommitsPerCheckpoint);
    saveOne(++saved);
    EXPECT_EQ(recordsInTheFileAlone(), APSnapshotStore::kCommitsPerCheckpoint);
    // find goes through the store, which reads the -wal as well, so it sees all N + 1.
    EXPECT_EQ(store.find(APSnapshotPredicate::dateRange(0, 1e10)).size(), size_t(saved))
        << "readers see every commit";
}

// A version-1 file that cannot take the new index (another program made
// something of that name) is left as it was: the migration is one
// transaction, and the message names the real cause.
TEST(HistoryStore, AFileThatCannotMigrateIsLeftAsItWas)
{
    const QString path
        = TestEnvironment::makeFolder(QStringLiteral("nomigrate")) + QStringLiteral("/Ampora.sqlite");
    ASSERT_TRUE(execSql(path, kHistorySchemaVersion1));
    // A table named APSnapshot_history takes the name the new index needs, so creating the index
    // fails partway through the update.
    ASSERT_TRUE(execSql(path,
        "INSERT INTO APSnapshot (date, chargeLevel) VALUES (1000, 50);"
        "CREATE TABLE APSnapshot_history (note TEXT);"));
    // The file's bytes before the open. Rolled back, the update must leave them exactly as they
    // were.
    const QByteArray before = TestEnvironment::readFile(path);

    LogCapture log;
    {
        APSnapshotStore store(path, APSnapshotStore::OpenMode::CreateIfMissing);
        store.waitForPendingSaves(); // the update
        EXPECT_FALSE(store.isOpen());
        // After a failed update the store is neither open nor still updating.
        EXPECT_FALSE(store.isUpdating());
        EXPECT_EQ(log.count(QStringLiteral("already a table named APSnapshot_history")), 1)
            << qPrintable(log.lines().join(u'\n'));
    }
    EXPECT_EQ(TestEnvironment::readFile(path), before);
    // user_version stays 1, so the next start would try the update again.
    EXPECT_EQ(sqlValue(path, "PRAGMA user_version"), QStringLiteral("1"));
}

// A store of a year in an older schema is updated on the writer: its owner
// (the app's main thread) gets it back at once, while another program's
// lock still holds the update up; finds find nothing meanwhile, a save
// waits in the queue, and the log tells the start and the end with the
// count. Afterwards every record and the save are there.
TEST(HistoryStore, AnOlderStoreIsUpdatedOnTheWriterWhileItsOwnerGoesOn)
{
    const struct
    {
        const char *name;
        const char *step;
    } cases[] = {{"version 1", ""}, {"version 2", kHistorySchemaVersion2Step}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path
            = TestEnvironment::makeFolder(QStringLiteral("update")) + QStringLiteral("/Ampora.sqlite");
        ASSERT_TRUE(execSql(path, kHistorySchemaVersion1));
        ASSERT_TRUE(execSql(path, kOneYearOfSnapshots));
        ASSERT_TRUE(execSql(path, c.step));
        // One number summing dates, charges and the row count, taken before the update and
        // compared afterwards with the new save left out.
        const QString everything
            = sqlValue(path, "SELECT sum(date) + sum(chargeLevel) + count(*) FROM APSnapshot");

        // Another program writing: the update waits for it, which shows
        // whether the owner waits too.
        sqlite3 *other = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock and holds it until the ROLLBACK below, so the
        // update cannot finish while the constructor and the calls after it run.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        LogCapture log;
        APSnapshotStore store(path, APSnapshotStore::OpenMode::CreateIfMissing);
        // The constructor has already returned while the update still waits on the lock, so the
        // owner is not held up.
        EXPECT_TRUE(store.isUpdating());
        EXPECT_FALSE(store.isOpen());
        // While the update runs, find returns nothing and this save waits in the queue.
        EXPECT_TRUE(store.find(APSnapshotPredicate::dateRange(0.0, 1e10)).empty());
        store.save(snapshot(2e9, State::OnBattery));
        QObject context;
        bool told = false;
        // whenUpdated registers a callback tied to context; told flips once the update ends.
        store.whenUpdated(&context, [&told] { told = true; });
        // Releasing the lock lets the update go on.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);

        ASSERT_TRUE(pollUntil([&] { return told; }, 120000)) << qPrintable(log.lines().join(u'\n'));
        EXPECT_FALSE(store.isUpdating());
        EXPECT_TRUE(store.isOpen());
        store.waitForPendingSaves();
        // The 525600 old rows plus the one save made during the update: 525601.
        EXPECT_EQ(store.find(APSnapshotPredicate::dateRange(0.0, 1e10), APSnapshotStore::Columns::PowerState)
                      .size(),
            size_t(kOneYearOfSnapshotsCount) + 1);
        EXPECT_EQ(sqlValue(path, "PRAGMA user_version").toInt(), APSnapshotStore::DB_VERSION);
        EXPECT_EQ(
            sqlValue(path, "SELECT sum(date) + sum(chargeLevel) + count(*) FROM APSnapshot WHERE date < 2e9"),
            everything);
        // c.name[8] is the digit in "version 1" or "version 2", so the expected line names the
        // starting version.
        EXPECT_EQ(log.count(QStringLiteral("Updating the history store %1 from version %2 to version 3 "
                                           "(525600 snapshots)")
                                .arg(path)
                                .arg(c.name[8])),
            1)
            << qPrintable(log.lines().join(u'\n'));
        EXPECT_EQ(log.count(QStringLiteral("525600 snapshots kept")), 1);

        // Whoever asks afterwards hears at once, through the event loop.
        bool toldLater = false;
        store.whenUpdated(&context, [&toldLater] { toldLater = true; });
        EXPECT_TRUE(pollUntil([&] { return toldLater; }));
    }
}

// Killed in the middle of updating a year's store, the app loses nothing:
// the update is one transaction, and the next start does it again.
TEST(HistoryStore, KillDuringTheUpdateLosesNothing)
{
    const QString path
        = TestEnvironment::makeFolder(QStringLiteral("kill-update")) + QStringLiteral("/Ampora.sqlite");
    ASSERT_TRUE(execSql(path, kHistorySchemaVersion1));
    ASSERT_TRUE(execSql(path, kOneYearOfSnapshots));
    const QString everything
        = sqlValue(path, "SELECT sum(date) + sum(chargeLevel) + count(*) FROM APSnapshot");

    QProcess writer;
    writer.setProgram(QString::fromLocal8Bit(qgetenv("AMPORA_HISTORY_WRITER")));
    writer.setArguments({QStringLiteral("--update"), path});
    writer.start();
    ASSERT_TRUE(writer.waitForStarted());
    QByteArray said;
    while (!said.contains("updating\n") && writer.waitForReadyRead(30000))
        said += writer.readAllStandardOutput();
    // Killing only after the writer's "updating" line makes sure the kill lands once the update
    // has begun.
    ASSERT_TRUE(said.contains("updating\n")) << said.constData();
    writer.kill(); // SIGKILL
    writer.waitForFinished();

    EXPECT_EQ(sqlValue(path, "PRAGMA integrity_check"), QStringLiteral("ok"));
    // The same fingerprint as before the kill: no row was changed, lost or half-written.
    EXPECT_EQ(sqlValue(path, "SELECT sum(date) + sum(chargeLevel) + count(*) FROM APSnapshot"), everything);
    // This open runs the update from version 1 again, and all 525600 rows must survive it.
    APSnapshotStore store(path, APSnapshotStore::OpenMode::CreateIfMissing);
    store.waitForPendingSaves();
    ASSERT_TRUE(store.isOpen());
    EXPECT_EQ(sqlValue(path, "PRAGMA user_version").toInt(), APSnapshotStore::DB_VERSION);
    EXPECT_EQ(
        store.find(APSnapshotPredicate::dateRange(0.0, 1e10), APSnapshotStore::Columns::PowerState).size(),
        size_t(kOneYearOfSnapshotsCount));
}

// Print-and-exit commands read the store as it is: nothing is created,
// written, migrated or left beside it, and no writer thread starts.
TEST(HistoryStore, ReadOnlyChangesNothingOnDisk)
{
    // Counts this process's threads as the entries of /proc/self/task, one per thread; a ReadOnly
    // store must not add one.
    auto threads = [] {
        return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    };
    struct Case
    {
        const char *name;
        std::function<void(const QString &path)> make;
        bool opens;
        size_t records;
    } cases[] = {
        {"a zero-byte file", [](const QString &path) { TestEnvironment::writeFile(path, QByteArray()); },
            false, 0},
        {"a version-1 file",
            [](const QString &path) {
                execSql(path, kHistorySchemaVersion1);
                // A version-1 file opens without migrating; the byte comparison below shows it
                // unchanged.
                execSql(path, "INSERT INTO APSnapshot (date, isConnectedToPowerSource) VALUES (1000, 0)");
            },
            true, 1},
        {"a closed version-2 store",
            [](const QString &path) {
                // The store goes out of scope at the end of the lambda, leaving the closed store
                // the case is named for.
                APSnapshotStore writer(path, APSnapshotStore::OpenMode::CreateIfMissing);
                writer.save(snapshot(1000, State::OnBattery));
                writer.save(snapshot(1060, State::Charging));
            },
            true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = TestEnvironment::makeFolder(QStringLiteral("ro"));
        const QString path = folder + QStringLiteral("/Ampora.sqlite");
        c.make(path);
        const QByteArray before = TestEnvironment::readFile(path);
        // The folder listing catches any -wal, -shm or journal file made beside the store.
        const QStringList entriesBefore = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const qsizetype threadsBefore = threads();
        LogCapture log;
        {
            APSnapshotStore store(path, APSnapshotStore::OpenMode::ReadOnly);
            EXPECT_EQ(store.isOpen(), c.opens);
            EXPECT_EQ(threads(), threadsBefore);
            EXPECT_EQ(store.find(APSnapshotPredicate::dateRange(0.0, 1e10)).size(), c.records);
            // A save on a read-only store must be dropped, leaving the bytes compared below
            // unchanged.
            store.save(snapshot(5000, State::OnBattery));
            store.waitForPendingSaves();
        }
        EXPECT_EQ(TestEnvironment::readFile(path), before);
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), entriesBefore);
    }
}

// While the app records, a command sees every saved record, those still in
// the -wal included, and leaves the app's files to it.
TEST(HistoryStore, ReadOnlySeesTheRunningAppsLatestSaves)
{
    const QString path
        = TestEnvironment::makeFolder(QStringLiteral("ro-live")) + QStringLiteral("/Ampora.sqlite");
    // app stays open throughout, so its saves are still in the -wal when the command reads.
    APSnapshotStore app(path, APSnapshotStore::OpenMode::CreateIfMissing);
    for (int i = 0; i < 5; ++i)
        app.save(snapshot(1000 + 60 * i, State::OnBattery));
    app.waitForPendingSaves();
    // Asserting that the -wal exists makes sure the 5 records are read from it, not only from the
    // file.
    ASSERT_TRUE(QFileInfo::exists(path + QStringLiteral("-wal")));
    {
        // Closing the command must not remove or checkpoint the app's -wal: the app's later save
        // and find still give 6.
        const APSnapshotStore command(path, APSnapshotStore::OpenMode::ReadOnly);
        EXPECT_EQ(command.find(APSnapshotPredicate::dateRange(0.0, 1e10)).size(), 5u);
    }
    app.save(snapshot(2000, State::OnBattery));
    app.waitForPendingSaves();
    EXPECT_EQ(app.find(APSnapshotPredicate::dateRange(0.0, 1e10)).size(), 6u);
}

// A save that fails names its real cause (not the rollback's message); the
// snapshots lost meanwhile are counted when saving resumes.
TEST(HistoryStore, AFailedSaveNamesItsCauseAndTheLossIsCountedOnResuming)
{
    auto store = makeStore(QStringLiteral("refuse"));
    const QString path = store->path();
    // The trigger is added through a second connection while the store is open; from then on every
    // insert into APSnapshot fails with the trigger's message.
    ASSERT_TRUE(execSql(path,
        "CREATE TRIGGER refuse BEFORE INSERT ON APSnapshot BEGIN SELECT RAISE(ABORT, 'refused by trigger'); "
        "END"));
    LogCapture log;
    store->save(snapshot(1000, State::OnBattery));
    store->waitForPendingSaves();
    // A second failure while saves are already failing adds no new "Could not save" line, so that
    // count stays 1.
    store->save(snapshot(1060, State::OnBattery));
    store->waitForPendingSaves();
    EXPECT_EQ(log.count(QStringLiteral("Could not save 1 snapshot(s)")), 1)
        << qPrintable(log.lines().join(u'\n'));
    EXPECT_EQ(log.count(QStringLiteral("refused by trigger")), 1);
    // This expects no "no transaction is active" text in the log, so the line must carry the
    // trigger's message, not the rollback's.
    EXPECT_EQ(log.count(QStringLiteral("no transaction is active")), 0);

    ASSERT_TRUE(execSql(path, "DROP TRIGGER refuse"));
    store->save(snapshot(1120, State::OnBattery));
    store->waitForPendingSaves();
    // Both refused snapshots are counted when the third save succeeds, and only that one, at 1120,
    // is in the store.
    EXPECT_EQ(log.count(QStringLiteral("saves again; 2 snapshot(s) were lost")), 1)
        << qPrintable(log.lines().join(u'\n'));
    EXPECT_EQ(store->find(APSnapshotPredicate::dateRange(0.0, 1e10)).size(), 1u);
}

// A store that cannot be opened at launch (no room for its folder, a full
// disk) is tried again on a save a minute later, and recording resumes.
// A full disk is a file-size limit of zero here: the file made for the
// store cannot take its schema and is removed again, being empty and ours.
TEST(HistoryStore, AStoreThatCouldNotOpenIsTriedAgainAMinuteLater)
{
    // A fixed clock makes the minute between attempts exact.
    PLClock::setFixedNow(1718200000.0);
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("reopen"));
    const QString blocked = folder + QStringLiteral("/blocked/Ampora.sqlite");
    const QString full = folder + QStringLiteral("/full/Ampora.sqlite");
    // A file named blocked stands where the store's folder must go, so that folder cannot be made.
    ASSERT_TRUE(
        TestEnvironment::writeFile(folder + QStringLiteral("/blocked"), "a file where the folder goes"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/full")));

    LogCapture log;
    std::unique_ptr<APSnapshotStore> unreachable;
    std::unique_ptr<APSnapshotStore> noRoom;
    {
        // A file-size limit of zero makes every write that grows a file fail. SIGXFSZ is ignored
        // so that such a write returns an error instead of ending the test process.
        struct rlimit saved;
        ::getrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit none = saved;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
        // Both stores are opened under the limit, which is restored right after.
        unreachable = std::make_unique<APSnapshotStore>(blocked, APSnapshotStore::OpenMode::CreateIfMissing);
        noRoom = std::make_unique<APSnapshotStore>(full, APSnapshotStore::OpenMode::CreateIfMissing);
        ::setrlimit(RLIMIT_FSIZE, &saved);
    }
    EXPECT_FALSE(unreachable->isOpen());
    EXPECT_FALSE(noRoom->isOpen());
    // The store made an empty file for full, could not write its schema into it, and is expected
    // to remove it.
    EXPECT_FALSE(QFileInfo::exists(full)) << "the empty file made for the store is not left behind";
    EXPECT_TRUE(QDir(folder + QStringLiteral("/full")).entryList(QDir::Files).isEmpty());

    // With blocked removed, the folder can be made on the next attempt.
    QFile::remove(folder + QStringLiteral("/blocked"));
    // These saves, at the starting time, are lost; they are counted later in the loss line.
    for (APSnapshotStore *store : {unreachable.get(), noRoom.get()}) {
        SCOPED_TRACE(qPrintable(store->path()));
        store->save(snapshot(PLClock::nowSeconds(), State::OnBattery));
        store->waitForPendingSaves();
    }
    // 30 seconds after the failed opens is still within the minute, so no attempt is made and
    // these saves are lost too.
    PLClock::advance(30);
    for (APSnapshotStore *store : {unreachable.get(), noRoom.get()}) {
        store->save(snapshot(PLClock::nowSeconds(), State::OnBattery));
        store->waitForPendingSaves();
        EXPECT_FALSE(store->isOpen()) << "not tried again within the minute";
    }
    // The minute is counted on a clock that never jumps: a system clock set
    // back an hour does not put the next attempt off by that hour.
    PLClock::setFixedNow(PLClock::nowSeconds() - 3600);
    // The wall clock now reads an hour earlier than before, yet 30 + 31 = 61 seconds have been
    // advanced since the failed opens. The test expects the retry here, which holds only if the
    // minute is counted by the advances, not by nowSeconds.
    PLClock::advance(31);
    for (APSnapshotStore *store : {unreachable.get(), noRoom.get()}) {
        SCOPED_TRACE(qPrintable(store->path()));
        store->save(snapshot(PLClock::nowSeconds(), State::OnBattery));
        store->waitForPendingSaves();
        EXPECT_TRUE(store->isOpen());
        const std::vector<APSnapshot> found = store->find(APSnapshotPredicate::dateRange(0.0, 1e10));
        ASSERT_EQ(found.size(), 1u);
        // Only this save, at the current time, lands; the two earlier ones are counted in the loss
        // line.
        EXPECT_EQ(found.front().date, PLClock::nowSeconds());
        EXPECT_EQ(mode(store->path()), 0600);
    }
    // One "2 snapshot(s) were lost" line per store, for its saves at +0 and +30.
    EXPECT_EQ(log.count(QStringLiteral("saves again; 2 snapshot(s) were lost")), 2)
        << qPrintable(log.lines().join(u'\n'));
    // Clears the fixed time so later tests see the real clock.
    PLClock::setFixedNow(std::nullopt);
}

// A store deleted, moved away or replaced while the app runs: the next save
// notices that the path names another file (or none), says so and opens the
// store again there, instead of writing on into a file nobody can open.
TEST(HistoryStore, AStoreDeletedOrReplacedWhileRunningIsOpenedAgain)
{
    enum class Change { DeleteFile, DeleteWithSideFiles, MoveAway, ReplaceWithAnotherStore };
    const struct Case
    {
        const char *name;
        Change change;
        const char *logFragment;
        size_t recordsAfter; // in the file at the path after one more save
    } cases[] = {
        {"the file deleted", Change::DeleteFile, "was deleted", 1},
        {"the file and its side files deleted", Change::DeleteWithSideFiles, "was deleted", 1},
        {"moved away", Change::MoveAway, "was deleted", 1},
        {"replaced by another store", Change::ReplaceWithAnotherStore, "was replaced", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = TestEnvironment::makeFolder(QStringLiteral("replaced"));
        const QString path = folder + QStringLiteral("/Ampora.sqlite");
        const QString other = folder + QStringLiteral("/other.sqlite");
        // For the replace case, another store holding records at 100 and 200 is made and closed
        // first.
        if (c.change == Change::ReplaceWithAnotherStore) {
            APSnapshotStore another(other, APSnapshotStore::OpenMode::CreateIfMissing);
            another.save(snapshot(100.0, State::OnBattery));
            another.save(snapshot(200.0, State::OnBattery));
        }
        APSnapshotStore store(path, APSnapshotStore::OpenMode::CreateIfMissing);
        store.save(snapshot(1000.0, State::Charging));
        store.waitForPendingSaves();
        ASSERT_EQ(store.find(APSnapshotPredicate::dateRange(0.0, 1e10)).size(), 1u);

        switch (c.change) {
        case Change::DeleteFile:
            ASSERT_TRUE(QFile::remove(path));
            break;
        case Change::DeleteWithSideFiles:
            for (const char *suffix : {"", "-wal", "-shm"})
                QFile::remove(path + QLatin1String(suffix));
            break;
        case Change::MoveAway:
            ASSERT_TRUE(QFile::rename(path, folder + QStringLiteral("/moved.sqlite")));
            break;
        case Change::ReplaceWithAnotherStore:
            // rename(2) replaces the existing file in one step; QFile::rename refuses when the
            // target already exists.
            ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
            break;
        }
        LogCapture log;
        // This save is where the store is expected to notice the change, log one line and open the
        // path again.
        store.save(snapshot(2000.0, State::OnBattery));
        store.waitForPendingSaves();
        EXPECT_EQ(log.count(QString::fromLatin1(c.logFragment)), 1) << qPrintable(log.lines().join(u'\n'));
        EXPECT_TRUE(store.isOpen());
        const std::vector<APSnapshot> found = store.find(APSnapshotPredicate::dateRange(0.0, 1e10));
        // A deleted or moved file gives a new store holding only 2000. A replacement keeps its 100
        // and 200, so 3.
        ASSERT_EQ(found.size(), c.recordsAfter);
        EXPECT_EQ(found.back().date, 2000.0);
        EXPECT_EQ(sqlValue(path, "PRAGMA integrity_check"), QStringLiteral("ok"));
        EXPECT_EQ(sqlValue(path, "SELECT count(*) FROM APSnapshot"), QString::number(c.recordsAfter));
        if (c.change == Change::MoveAway) {
            // The moved file still holds the save at 1000.
            EXPECT_EQ(sqlValue(folder + QStringLiteral("/moved.sqlite"), "SELECT count(*) FROM APSnapshot"),
                QStringLiteral("1"))
                << "the moved store keeps its records";
        }
        // Later saves go on into the same file, without another line.
        store.save(snapshot(3000.0, State::OnBattery));
        store.waitForPendingSaves();
        EXPECT_EQ(store.find(APSnapshotPredicate::dateRange(0.0, 1e10)).size(), c.recordsAfter + 1);
        // This log was made before the first save after the change, so a single "opened again"
        // line covers both saves.
        EXPECT_EQ(log.count(QStringLiteral("opened again")), 1);
    }
}

// A store the user cannot write (mode 0400) is read as it is, with no -wal
// or -shm made beside it (as read-only as the store, they kept failing after
// the store was made writable again); once it is writable, the next attempt
// opens it and saving goes on. Run as an unprivileged user, since root may
// write any file.
TEST(HistoryStore, AReadOnlyStoreIsReadAsItIsAndWrittenOnceItIsWritable)
{
    // The writer is run as another uid through setpriv, which requires starting as root.
    if (::getuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        GTEST_SKIP() << "needs root and setpriv to run the writer as another user";
    // mkdtemp replaces the X's with a unique name. The folder is opened to mode 0777 so the other
    // uid can make -wal and -shm in it later.
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/ampora-read-only-XXXXXX"));
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const QString folder = QFile::decodeName(pattern);
    ::chmod(pattern.constData(), 0777);
    const QString path = folder + QStringLiteral("/Ampora.sqlite");
    {
        // Three saves made as root and closed at the end of the scope; the missing -wal checked
        // next confirms the close.
        APSnapshotStore store(path, APSnapshotStore::OpenMode::CreateIfMissing);
        for (const double date : {100.0, 200.0, 300.0})
            store.save(snapshot(date, State::OnBattery));
    }
    ASSERT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
    // The file is given to uid and gid 65534 with only owner read, so the writer below can read it
    // but not write it.
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0400), 0);

    QProcess writer;
    // The writer runs with --read-only as uid 65534, with no supplementary groups.
    writer.start(QStringLiteral("setpriv"),
        {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
            QString::fromLocal8Bit(qgetenv("AMPORA_HISTORY_WRITER")), QStringLiteral("--read-only"), path});
    ASSERT_TRUE(writer.waitForFinished(60000));
    const QByteArray errors = writer.readAllStandardError();
    ASSERT_EQ(writer.exitCode(), 0) << errors.constData();
    // The writer prints three status lines, each giving the open flag, the record count and
    // whether a -wal and a -shm exist.
    const QList<QByteArray> lines = writer.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3) << errors.constData();
    EXPECT_EQ(QString::fromUtf8(lines[0]), QStringLiteral("opened open=0 found=3 wal=0 shm=0"))
        << errors.constData();
    // A save on the read-only store must leave it closed, with 3 records and no side files.
    EXPECT_EQ(QString::fromUtf8(lines[1]), QStringLiteral("saved open=0 found=3 wal=0 shm=0"))
        << errors.constData();
    // Once the file is writable, the next attempt opens it, the save lands as the 4th record, and
    // the -wal and -shm appear.
    EXPECT_EQ(QString::fromUtf8(lines[2]), QStringLiteral("writable open=1 found=4 wal=1 shm=1"))
        << errors.constData();
    EXPECT_TRUE(errors.contains("is read-only")) << errors.constData();
    // Read from outside as root, the fourth record is in the file.
    EXPECT_EQ(sqlValue(path, "SELECT count(*) FROM APSnapshot"), QStringLiteral("4"));
    QDir(folder).removeRecursively();
}

} // namespace
