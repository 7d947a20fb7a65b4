#include "APSnapshotStore.h"

#include "MWSerialQueue.h"
#include "PLClock.h"
#include "PLLogCategories.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QStandardPaths>
#include <QUrl>
#include <array>
#include <deque>
#include <fcntl.h>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A reader waits this long for a writer (another process's checkpoint, a
// migration) before a find gives up; the writer the same for readers.
constexpr int kBusyTimeoutMilliseconds = 5000;

// Every connection is used by one thread only: SQLite's own locking would
// only cost time.
constexpr int kReadWriteFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
constexpr int kReadOnlyFlags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;

struct ConnectionCloser
{
    void operator()(sqlite3 *db) const noexcept { sqlite3_close_v2(db); }
};
struct StatementFinalizer
{
    void operator()(sqlite3_stmt *statement) const noexcept { sqlite3_finalize(statement); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

const char *const kCreateVersion1 = R"sql(
CREATE TABLE APSnapshot (
  id INTEGER PRIMARY KEY,
  date REAL NOT NULL,
  chargeLevel REAL,
  currentCharge INTEGER, maxCharge INTEGER, maxCapacity INTEGER, cycles INTEGER,
  isCharging INTEGER, isConnectedToPowerSource INTEGER, isFullyCharged INTEGER,
  osxHealth TEXT, powerUsageWatts REAL, temperature REAL, timeRemainingEstimate REAL);
CREATE INDEX APSnapshot_date ON APSnapshot(date);
CREATE TABLE APDailySnapshot (id INTEGER PRIMARY KEY, date REAL NOT NULL,
  secondsCharging REAL, secondsOnBattery REAL, secondsFullyCharged REAL);
)sql";

// The history pages read only these columns in date order: with all of them
// in the index, a page never looks up the table.
const char *const kUpdateToVersion2 = R"sql(
CREATE INDEX APSnapshot_history
  ON APSnapshot(date, isConnectedToPowerSource, isCharging, isFullyCharged, chargeLevel);
)sql";

QString errorText(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

bool exec(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

Statement prepare(sqlite3 *db, const char *sql, int bytes = -1)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, bytes, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return Statement(statement);
}

// A single-integer query; nullopt when it fails (for instance: not a database).
std::optional<qint64> queryInteger(sqlite3 *db, const char *sql)
{
    const Statement statement = prepare(db, sql);
    if (!statement)
        return std::nullopt;
    if (sqlite3_step(statement.get()) == SQLITE_ROW)
        return sqlite3_column_int64(statement.get(), 0);
    return std::nullopt;
}

// Why a store did not open. A file that is not ours stays closed for the
// session; anything else may pass (space returns, a lock is released).
enum class Failure { None, Passing, NotOurs };

Failure failureFor(sqlite3 *db)
{
    const int code = db ? (sqlite3_extended_errcode(db) & 0xff) : SQLITE_NOMEM;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT ? Failure::NotOurs : Failure::Passing;
}

// The history index starts with the date: a second index on the date alone
// only cost a page write per snapshot and a fifth of each row's size.
const char *const kUpdateToVersion3 = R"sql(
DROP INDEX IF EXISTS APSnapshot_date;
)sql";

// One step of the schema from `fromVersion` to the next version.
bool updateDB(sqlite3 *db, int fromVersion)
{
    switch (fromVersion) {
    case 0:
        return exec(db, kCreateVersion1);
    case 1:
        return exec(db, kUpdateToVersion2);
    case 2:
        return exec(db, kUpdateToVersion3);
    }
    return false;
}

// Brings the schema to DB_VERSION in one transaction: a step that fails
// leaves the file as it was. The reason is read before the rollback, which
// would replace it with its own. A store of years takes seconds, so the
// start and the end are logged whatever `quiet` says. With `busy`, another
// program holding the file is no failure to log: it is set instead.
Failure migrate(sqlite3 *db, int fromVersion, const QString &path, bool quiet, bool *busy = nullptr)
{
    auto fail = [&](const QString &what) {
        const QString reason = errorText(db);
        const Failure failure = failureFor(db);
        const int code = sqlite3_extended_errcode(db) & 0xff;
        exec(db, "ROLLBACK");
        if (busy && (code == SQLITE_BUSY || code == SQLITE_LOCKED)) {
            *busy = true;
            return failure;
        }
        if (!quiet)
            qCCritical(lcStore).noquote()
                << QStringLiteral("Could not update the history store %1%2: %3; the file is left as "
                                  "it was and the history stays empty")
                       .arg(path, what, reason);
        return failure;
    };
    // Each snapshot rewrites the last page of the table and of the history
    // index, and the WAL keeps a copy of both per commit: 2 KB pages halve
    // what a minute writes to the disk against SQLite's 4 KB, for a store
    // a percent larger. The size holds only for a file without pages yet.
    if (fromVersion == 0)
        exec(db, "PRAGMA page_size = 2048");
    if (!exec(db, "BEGIN IMMEDIATE"))
        return fail(QString());
    // A new file (version 0) only gets its tables: nothing to tell.
    const bool worthTelling = fromVersion > 0;
    const double started = PLClock::monotonicSeconds();
    const qint64 records
        = worthTelling ? queryInteger(db, "SELECT count(*) FROM APSnapshot").value_or(-1) : 0;
    if (worthTelling)
        qCInfo(lcStore).noquote() << QStringLiteral(
            "Updating the history store %1 from version %2 to version %3 (%4 snapshots); the history "
            "shows again when this is done")
                                         .arg(path)
                                         .arg(fromVersion)
                                         .arg(APSnapshotStore::DB_VERSION)
                                         .arg(records);
    for (int version = fromVersion; version < APSnapshotStore::DB_VERSION; ++version) {
        if (!updateDB(db, version))
            return fail(QStringLiteral(" from version %1").arg(version));
    }
    const QByteArray setVersion = "PRAGMA user_version = " + QByteArray::number(APSnapshotStore::DB_VERSION);
    if (!exec(db, setVersion.constData()) || !exec(db, "COMMIT"))
        return fail(QString());
    if (worthTelling)
        qCInfo(lcStore).noquote() << QStringLiteral(
            "Updated the history store %1 to version %2 in %3 s; %4 snapshots kept")
                                         .arg(path)
                                         .arg(APSnapshotStore::DB_VERSION)
                                         .arg(PLClock::monotonicSeconds() - started, 0, 'f', 1)
                                         .arg(records);
    return Failure::None;
}

// The file this process made for a new store, so that a failed start never
// leaves an empty file behind, nor removes one that has since been used.
struct CreatedFile
{
    bool created = false;
    dev_t device = 0;
    ino_t inode = 0;
};

// Creates the folder (0700) and an empty file (0600) so that SQLite, and its
// -wal and -shm files after it, never start with wider permissions.
bool createStoreFile(const QString &path, CreatedFile &created, bool quiet)
{
    const QFileInfo info(path);
    QDir dir = info.absoluteDir();
    if (!dir.exists()) {
        // Every folder we make on the way, not just the last (a fresh account
        // may have no ~/.local/share yet). Walked by path: QDir::cdUp refuses
        // to step into a parent that does not exist either.
        QStringList missing;
        QString walk = dir.absolutePath();
        while (!QFileInfo::exists(walk)) {
            missing.prepend(walk);
            const QString parent = QFileInfo(walk).absolutePath();
            if (parent == walk)
                break;
            walk = parent;
        }
        for (const QString &folder : std::as_const(missing)) {
            const QByteArray native = QFile::encodeName(folder);
            if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
                if (!quiet)
                    qCCritical(lcStore).noquote()
                        << QStringLiteral("Could not create the history folder %1: %2")
                               .arg(folder, QString::fromLocal8Bit(strerror(errno)));
                return false;
            }
        }
    }
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) {
        if (!quiet)
            qCCritical(lcStore).noquote() << QStringLiteral("Could not create the history store %1: %2")
                                                 .arg(path, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    if (fd >= 0) {
        struct stat st;
        if (::fstat(fd, &st) == 0) {
            created.created = true;
            created.device = st.st_dev;
            created.inode = st.st_ino;
        }
        ::close(fd);
    }
    return true;
}

// Removes the file made by createStoreFile() when it is still the same,
// still empty and still ours: nobody else can have put anything in it.
void removeIfStillEmpty(const QString &path, const CreatedFile &created)
{
    if (!created.created)
        return;
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::lstat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0
        || st.st_dev != created.device || st.st_ino != created.inode || st.st_uid != ::getuid())
        return;
    ::unlink(native.constData());
}

Connection openConnection(const QString &path, int flags, bool quiet, Failure *failure = nullptr)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    Connection db(raw);
    if (rc != SQLITE_OK) {
        if (!quiet)
            qCCritical(lcStore).noquote()
                << QStringLiteral("Could not open the history store %1: %2; the history stays empty")
                       .arg(path, errorText(db.get()));
        if (failure)
            *failure = Failure::Passing;
        return nullptr;
    }
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMilliseconds);
    return db;
}

// What a file holds, read without writing anything.
struct Contents
{
    qint64 version = 0;
    qint64 objects = 0;
};

// Nullopt (after one line) when the file is not one this Ampora can read.
// `problem`, when given, gets the reason in a few words.
std::optional<Contents> inspect(
    sqlite3 *db, const QString &path, bool quiet, Failure &failure, QString *problem = nullptr)
{
    const std::optional<qint64> version = queryInteger(db, "PRAGMA user_version");
    const std::optional<qint64> objects = queryInteger(db, "SELECT count(*) FROM sqlite_master");
    if (!version || !objects) {
        failure = failureFor(db);
        if (problem)
            *problem = errorText(db);
        if (!quiet)
            qCCritical(lcStore).noquote()
                << QStringLiteral("The history store %1 cannot be read (%2); it is left untouched and "
                                  "the history stays empty")
                       .arg(path, errorText(db));
        return std::nullopt;
    }
    failure = Failure::NotOurs;
    if (*version > APSnapshotStore::DB_VERSION) {
        if (problem)
            *problem = QStringLiteral("schema version %1 is newer than this Ampora reads (%2)")
                           .arg(*version)
                           .arg(APSnapshotStore::DB_VERSION);
        qCWarning(lcStore).noquote() << QStringLiteral(
            "The history store %1 has schema version %2, newer than this Ampora "
            "reads (%3); it is left untouched and the history stays empty")
                                            .arg(path)
                                            .arg(*version)
                                            .arg(APSnapshotStore::DB_VERSION);
        return std::nullopt;
    }
    if (*version == 0 && *objects > 0) {
        if (problem)
            *problem = QStringLiteral("it holds tables Ampora did not write");
        qCWarning(lcStore).noquote() << QStringLiteral(
            "The history store %1 holds tables Ampora did not write; it is left "
            "untouched and the history stays empty")
                                            .arg(path);
        return std::nullopt;
    }
    failure = Failure::None;
    return Contents {*version, *objects};
}

// The connection's settings once the schema is current.
void finishOpening(sqlite3 *db, const QString &path)
{
    if (const Statement statement = prepare(db, "PRAGMA journal_mode=WAL");
        statement && sqlite3_step(statement.get()) == SQLITE_ROW) {
        const QByteArray mode(reinterpret_cast<const char *>(sqlite3_column_text(statement.get(), 0)));
        if (mode != "wal")
            qCWarning(lcStore).noquote()
                << QStringLiteral("The history store %1 runs in journal mode %2 instead of WAL")
                       .arg(path, QString::fromLatin1(mode));
    }
    // Commits append to the WAL without a sync of their own; the sync comes
    // with the checkpoint (see Writer::checkpointIfDue). What this costs on
    // a crash, a kill and a power loss is in the README.
    exec(db, "PRAGMA synchronous=NORMAL");
}

// Checks what the file holds and brings it to DB_VERSION. Nothing is written
// before the file has shown itself to be one of ours. With `deferred`, an
// older file with records is left for the caller to migrate (the version
// goes there): that takes seconds on a store of years.
Failure prepareSchema(sqlite3 *db, const QString &path, bool quiet, std::optional<int> *deferred = nullptr)
{
    Failure failure = Failure::None;
    const std::optional<Contents> contents = inspect(db, path, quiet, failure);
    if (!contents)
        return failure;
    if (contents->version < APSnapshotStore::DB_VERSION) {
        if (deferred && contents->version > 0) {
            *deferred = int(contents->version);
            return Failure::None;
        }
        const Failure migrated = migrate(db, int(contents->version), path, quiet);
        if (migrated != Failure::None)
            return migrated;
    }
    finishOpening(db, path);
    return Failure::None;
}

// Whether the store can be written now, before SQLite is asked: SQLite
// would open a read-only file read-only without a word, then make -wal and
// -shm files as read-only as the store, which keep failing once the store
// is writable again. Side files of ours left so by an older run are made
// writable again.
bool storeIsWritable(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    if (::access(native.constData(), W_OK) != 0 || ::access(folder.constData(), W_OK | X_OK) != 0)
        return false;
    for (const char *suffix : {"-wal", "-shm"}) {
        const QByteArray side = native + suffix;
        struct stat st;
        if (::lstat(side.constData(), &st) != 0 || ::access(side.constData(), W_OK) == 0)
            continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != ::getuid() || ::chmod(side.constData(), 0600) != 0)
            return false;
        qCInfo(lcStore).noquote() << QStringLiteral("The read-only %1 of the history store is writable again")
                                         .arg(QString::fromLocal8Bit(side));
    }
    return true;
}

// Opens (creating when missing) and prepares the store's writing connection.
// `quiet` for the later attempts: the first one has told what is wrong.
// `deferredMigration` as in prepareSchema().
Connection openForWriting(
    const QString &path, bool quiet, Failure &failure, std::optional<int> *deferredMigration = nullptr)
{
    failure = Failure::Passing;
    if (QFileInfo::exists(path) && !storeIsWritable(path)) {
        if (!quiet)
            qCWarning(lcStore).noquote()
                << QStringLiteral("The history store %1 is read-only: the history is read as it is, and "
                                  "saving is tried again later")
                       .arg(path);
        return nullptr;
    }
    CreatedFile created;
    if (!QFileInfo::exists(path) && !createStoreFile(path, created, quiet))
        return nullptr;
    const bool hadWal = QFileInfo::exists(path + QStringLiteral("-wal"));
    Connection db = openConnection(path, kReadWriteFlags, quiet, &failure);
    if (db) {
        failure = prepareSchema(db.get(), path, quiet, deferredMigration);
        if (failure == Failure::None)
            return db;
        // Not ours to change: closing the last connection would otherwise
        // fold another program's -wal into the file and delete the -wal.
        // (A -wal that only our reading made is empty and goes again.)
        if (hadWal)
            sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        db.reset();
    }
    removeIfStillEmpty(path, created);
    return nullptr;
}

std::optional<double> readDouble(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        // SQL orders text after every number: no "= 100", no "< 100".
        return std::numeric_limits<double>::infinity();
    default:
        return sqlite3_column_double(statement, column);
    }
}

// Only 0 and 1 are flags; anything else compares equal to neither, as in SQL.
std::optional<bool> readFlag(sqlite3_stmt *statement, int column)
{
    if (sqlite3_column_type(statement, column) != SQLITE_INTEGER
        && sqlite3_column_type(statement, column) != SQLITE_FLOAT)
        return std::nullopt;
    const double value = sqlite3_column_double(statement, column);
    if (value == 0.0 || value == 1.0)
        return value == 1.0;
    return std::nullopt;
}

std::optional<quint64> readUnsigned(sqlite3_stmt *statement, int column)
{
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return std::nullopt;
    return quint64(sqlite3_column_int64(statement, column));
}

// NULL reads as a null string, '' as an empty one.
QString readText(sqlite3_stmt *statement, int column)
{
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return QString();
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    const int bytes = sqlite3_column_bytes(statement, column);
    return bytes > 0 ? QString::fromUtf8(text, bytes) : QStringLiteral("");
}

void bindOptional(sqlite3_stmt *statement, int index, const std::optional<double> &value)
{
    value ? sqlite3_bind_double(statement, index, *value) : sqlite3_bind_null(statement, index);
}

void bindOptional(sqlite3_stmt *statement, int index, const std::optional<quint64> &value)
{
    value ? sqlite3_bind_int64(statement, index, sqlite3_int64(*value)) : sqlite3_bind_null(statement, index);
}

void bindOptional(sqlite3_stmt *statement, int index, const std::optional<bool> &value)
{
    value ? sqlite3_bind_int(statement, index, *value ? 1 : 0) : sqlite3_bind_null(statement, index);
}

std::atomic<quint64> g_nextSerial {1};

// Each thread's own read connections, one per store, closed when the thread
// ends. The main thread's go before static objects are destroyed, so a store
// that outlives them must not reach for them again, hence the flag.
thread_local bool t_connectionsGone = false;
struct ThreadConnection
{
    // The store's generation it was opened in: a store reopened since (its
    // file was deleted or replaced) is read through a new connection.
    quint64 generation = 0;
    Connection db;
};
struct ThreadConnections
{
    std::map<quint64, ThreadConnection> connections;
    ~ThreadConnections()
    {
        connections.clear();
        t_connectionsGone = true;
    }
};
thread_local ThreadConnections t_connections;

} // namespace

// The one writing connection and the serial queue that uses it. Saves
// gather here; each batch goes to disk in one transaction. Without a
// connection (the store could not be opened for a passing reason) a batch
// first tries to open it, at most once every kReopenSeconds.
class APSnapshotStore::Writer
{
public:
    Writer(Connection db, QString path, std::atomic<bool> &open, std::atomic<quint64> &generation)
        : m_db(std::move(db))
        , m_path(std::move(path))
        , m_open(open)
        , m_generation(generation)
        , m_lastOpenAttempt(PLClock::monotonicSeconds())
    {
        if (m_db)
            m_identity = identityOf(m_path);
    }

    // Writes what is still queued (without trying to reopen a closed
    // store), then closes.
    ~Writer()
    {
        {
            // An update still running is given up (it is one transaction,
            // so the file stays as it was) rather than holding up the quit:
            // the next launch starts it again.
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            if (m_updatingDb)
                sqlite3_interrupt(m_updatingDb);
        }
        m_queue.reset();
        m_insert.reset();
        m_db.reset();
    }

    void enqueue(const APSnapshot &snapshot)
    {
        bool startsBatch = false;
        {
            std::lock_guard lock(m_mutex);
            m_pending.push_back(snapshot);
            startsBatch = m_pending.size() == 1;
        }
        // Saves that arrive while a batch waits for the queue join it.
        if (startsBatch)
            m_queue->async([this] { writePending(); });
    }

    void waitUntilIdle() { m_queue->waitUntilIdle(); }

    // Brings the open file from `fromVersion` to DB_VERSION on the queue,
    // before any save; `done` is called there afterwards, whatever came of it.
    void migrateFirst(int fromVersion, std::function<void()> done)
    {
        m_queue->async([this, fromVersion, done = std::move(done)] {
            migrateOpenFile(fromVersion);
            done();
        });
    }

private:
    void migrateOpenFile(int fromVersion)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping) {
                m_db.reset();
                return;
            }
            m_updatingDb = m_db.get();
        }
        // Another program writing to the file (a lock) is waited for: the
        // history would otherwise stay empty until the next launch.
        Failure failure = Failure::None;
        bool toldBusy = false;
        for (;;) {
            bool busy = false;
            failure = migrate(m_db.get(), fromVersion, m_path, false, &busy);
            if (!busy || m_stopping)
                break;
            if (!std::exchange(toldBusy, true))
                qCInfo(lcStore).noquote()
                    << QStringLiteral("The history store %1 is in use by another program; its update waits")
                           .arg(m_path);
            // SQLite waits up to the busy timeout itself; this only keeps a
            // lock it reports at once from turning into a spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        {
            std::lock_guard lock(m_mutex);
            m_updatingDb = nullptr;
        }
        if (failure == Failure::None) {
            finishOpening(m_db.get(), m_path);
            m_open.store(true);
            ++m_generation;
            return;
        }
        m_db.reset();
        m_lastOpenAttempt = PLClock::monotonicSeconds();
        // A file that is not ours stays as it is: no later save tries again.
        m_closedForGood = failure == Failure::NotOurs;
    }

    void writePending()
    {
        std::deque<APSnapshot> batch;
        {
            std::lock_guard lock(m_mutex);
            batch.swap(m_pending);
        }
        if (!batch.empty())
            write(batch);
    }

    // The file the path names: device and inode, none when it is gone.
    static std::optional<std::pair<dev_t, ino_t>> identityOf(const QString &path)
    {
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return std::nullopt;
        return std::pair(st.st_dev, st.st_ino);
    }

    // A store deleted or replaced while the app runs would take every later
    // save into a file nobody can open again: the path is checked at each
    // write and the store opened again when it names another file.
    void reopenIfReplaced()
    {
        if (!m_db)
            return;
        const std::optional<std::pair<dev_t, ino_t>> now = identityOf(m_path);
        if (now && now == m_identity)
            return;
        qCWarning(lcStore).noquote() << QStringLiteral(
            "The history store %1 was %2 while Ampora ran; it is opened again")
                                            .arg(m_path,
                                                now ? QStringLiteral("replaced") : QStringLiteral("deleted"));
        // What the -wal holds goes into the file that went first: moved
        // away, it is then whole without its side files.
        m_insert.reset();
        exec(m_db.get(), "PRAGMA wal_checkpoint(TRUNCATE)");
        m_db.reset();
        m_open.store(false);
        // The -wal and -shm that our connections made belong to the file that
        // went: beside another file SQLite would read them as its own. Side
        // files that came with the new file are other files, and stay.
        for (std::size_t i = 0; i < kSideSuffixes.size(); ++i) {
            const QString side = m_path + QLatin1String(kSideSuffixes[i]);
            if (m_sideIdentities[i] && identityOf(side) == m_sideIdentities[i])
                ::unlink(QFile::encodeName(side).constData());
            m_sideIdentities[i].reset();
        }
        Failure failure = Failure::None;
        m_db = openForWriting(m_path, false, failure);
        m_lastOpenAttempt = PLClock::monotonicSeconds();
        if (m_db) {
            m_identity = identityOf(m_path);
            m_open.store(true);
        }
        ++m_generation;
    }

    bool reopenIfDue()
    {
        reopenIfReplaced();
        if (m_db)
            return true;
        const double now = PLClock::monotonicSeconds();
        if (m_stopping || m_closedForGood || now - m_lastOpenAttempt < kReopenSeconds)
            return false;
        m_lastOpenAttempt = now;
        Failure failure = Failure::None;
        m_db = openForWriting(m_path, true, failure);
        if (!m_db)
            return false;
        m_identity = identityOf(m_path);
        m_open.store(true);
        ++m_generation;
        return true;
    }

    void write(const std::deque<APSnapshot> &batch)
    {
        if (!reopenIfDue()) {
            drop(batch.size(), QString());
            return;
        }
        if (!m_insert) {
            m_insert = prepare(m_db.get(),
                "INSERT INTO APSnapshot (date, chargeLevel, currentCharge, maxCharge, "
                "maxCapacity, cycles, isCharging, isConnectedToPowerSource, isFullyCharged, "
                "osxHealth, powerUsageWatts, temperature, timeRemainingEstimate) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            if (!m_insert) {
                drop(batch.size(), errorText(m_db.get()));
                return;
            }
        }
        if (!exec(m_db.get(), "BEGIN IMMEDIATE")) {
            drop(batch.size(), errorText(m_db.get()));
            return;
        }
        sqlite3_stmt *insert = m_insert.get();
        for (const APSnapshot &s : batch) {
            sqlite3_reset(insert);
            sqlite3_clear_bindings(insert);
            sqlite3_bind_double(insert, 1, s.date);
            bindOptional(insert, 2, s.chargeLevel);
            bindOptional(insert, 3, s.currentCharge);
            bindOptional(insert, 4, s.maxCharge);
            bindOptional(insert, 5, s.maxCapacity);
            bindOptional(insert, 6, s.cycles);
            bindOptional(insert, 7, s.isCharging);
            bindOptional(insert, 8, s.isConnectedToPowerSource);
            bindOptional(insert, 9, s.isFullyCharged);
            if (s.osxHealth.isNull()) {
                sqlite3_bind_null(insert, 10);
            } else {
                const QByteArray health = s.osxHealth.toUtf8();
                sqlite3_bind_text(insert, 10, health.constData(), int(health.size()), SQLITE_TRANSIENT);
            }
            bindOptional(insert, 11, s.powerUsageWatts);
            bindOptional(insert, 12, s.temperature);
            bindOptional(insert, 13, s.timeRemainingEstimate);
            if (sqlite3_step(insert) != SQLITE_DONE) {
                // Read before the rollback, which sets a message of its own.
                const QString reason = errorText(m_db.get());
                sqlite3_reset(insert);
                exec(m_db.get(), "ROLLBACK");
                drop(batch.size(), reason);
                return;
            }
        }
        sqlite3_reset(insert);
        if (!exec(m_db.get(), "COMMIT")) {
            const QString reason = errorText(m_db.get());
            exec(m_db.get(), "ROLLBACK");
            drop(batch.size(), reason);
            return;
        }
        for (std::size_t i = 0; i < kSideSuffixes.size(); ++i)
            m_sideIdentities[i] = identityOf(m_path + QLatin1String(kSideSuffixes[i]));
        checkpointIfDue();
        if (m_failing) {
            qCInfo(lcStore).noquote()
                << QStringLiteral("The history store %1 saves again; %2 snapshot(s) were lost meanwhile")
                       .arg(m_path)
                       .arg(m_lost);
            m_failing = false;
            m_lost = 0;
        }
    }

    // Every snapshot touches the same two pages (the table's last leaf and
    // the history index's); the WAL holds a copy per commit, a checkpoint
    // writes each page to the file once. Checkpointing every
    // kCommitsPerCheckpoint commits rather than at SQLite's 1000 pages bounds
    // what a power loss can take, and still writes a page to the file once
    // where it changed kCommitsPerCheckpoint times. Passive: a reader in the
    // middle of a page is never waited for; the next checkpoint catches up.
    void checkpointIfDue()
    {
        if (++m_commitsSinceCheckpoint < kCommitsPerCheckpoint)
            return;
        m_commitsSinceCheckpoint = 0;
        sqlite3_wal_checkpoint_v2(m_db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }

    // One line when saving starts to fail, not one a minute while the disk
    // stays full; the count comes when saving resumes.
    void drop(size_t lost, const QString &reason)
    {
        m_lost += lost;
        if (m_failing)
            return;
        m_failing = true;
        if (!m_db)
            qCCritical(lcStore).noquote()
                << QStringLiteral("The history store %1 is not open: snapshots are not saved until it "
                                  "can be opened")
                       .arg(m_path);
        else
            qCCritical(lcStore).noquote()
                << QStringLiteral("Could not save %1 snapshot(s) to the history store %2: %3")
                       .arg(lost)
                       .arg(m_path, reason);
    }

    Connection m_db;
    int m_commitsSinceCheckpoint = 0;
    Statement m_insert;
    QString m_path;
    std::atomic<bool> &m_open;
    std::atomic<quint64> &m_generation;
    std::optional<std::pair<dev_t, ino_t>> m_identity;
    static constexpr std::array<const char *, 2> kSideSuffixes {"-wal", "-shm"};
    // The side files as our connections last left them.
    std::array<std::optional<std::pair<dev_t, ino_t>>, 2> m_sideIdentities;
    double m_lastOpenAttempt = 0;
    std::atomic<bool> m_stopping {false};
    // Used on the queue's worker only.
    bool m_closedForGood = false;
    // The connection of a running update, for the destructor to interrupt.
    sqlite3 *m_updatingDb = nullptr;
    bool m_failing = false;
    size_t m_lost = 0;
    std::mutex m_mutex;
    std::deque<APSnapshot> m_pending;
    // Last: the worker stops before anything it uses goes.
    std::unique_ptr<MWSerialQueue> m_queue = std::make_unique<MWSerialQueue>();
};

QString APSnapshotStore::defaultStorePath()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty()) {
        const QString inDocuments = documents + QLatin1Char('/') + storeFileName();
        if (QFileInfo::exists(inDocuments))
            return inDocuments;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Ampora/")
        + storeFileName();
}

APSnapshotStore::APSnapshotStore(const QString &path, OpenMode mode)
    : m_path(path)
    , m_readOnly(mode == OpenMode::ReadOnly)
    , m_serial(g_nextSerial++)
{
    if (m_readOnly) {
        openReadOnly();
        return;
    }
    Failure failure = Failure::None;
    std::optional<int> migrateFrom;
    Connection db = openForWriting(path, false, failure, &migrateFrom);
    m_open.store(db != nullptr && !migrateFrom);
    // A store that cannot be written now is still read, as it is and
    // without side files, until the writer gets it open.
    if (!db && failure == Failure::Passing && QFileInfo::exists(path) && !QFileInfo(path).isDir())
        openReadOnlyUntilWritable();
    // A file that is not ours stays closed; anything else is tried again.
    if (db || failure == Failure::Passing)
        m_writer = std::make_unique<Writer>(std::move(db), path, m_open, m_generation);
    if (migrateFrom) {
        // The update runs on the writer, so the app shows at once; saves
        // meanwhile queue behind it and finds find nothing.
        m_updating.store(true);
        m_writer->migrateFirst(*migrateFrom, [this] {
            m_updating.store(false);
            QMetaObject::invokeMethod(
                m_owner.get(), [this] { runUpdatedHandlers(); }, Qt::QueuedConnection);
        });
    }
}

void APSnapshotStore::whenUpdated(QObject *context, std::function<void()> handler) const
{
    m_updatedHandlers.emplace_back(context, std::move(handler));
    if (!m_updating.load())
        QMetaObject::invokeMethod(
            m_owner.get(), [this] { runUpdatedHandlers(); }, Qt::QueuedConnection);
}

void APSnapshotStore::runUpdatedHandlers() const
{
    if (m_updating.load())
        return;
    const auto handlers = std::exchange(m_updatedHandlers, {});
    for (const auto &[context, handler] : handlers)
        if (context)
            handler();
}

void APSnapshotStore::openReadOnlyUntilWritable()
{
    m_immutable = !QFileInfo::exists(m_path + QStringLiteral("-wal"));
    Connection db = openConnection(readOnlyUri(), kReadOnlyFlags, true);
    if (!db)
        return;
    Failure failure = Failure::None;
    const std::optional<Contents> contents = inspect(db.get(), m_path, true, failure);
    if (!contents || contents->objects == 0)
        return;
    m_readableUntilWritable.store(true);
    if (!t_connectionsGone)
        t_connections.connections[m_serial] = ThreadConnection {m_generation.load(), std::move(db)};
}

void APSnapshotStore::openReadOnly()
{
    if (!QFileInfo::exists(m_path)) {
        qCDebug(lcStore).noquote()
            << QStringLiteral("No history store at %1: the history is empty").arg(m_path);
        return;
    }
    // With no -wal beside it no Ampora has the file open, and the file holds
    // every saved record: it is read as it is, so that reading leaves no
    // -wal and -shm behind.
    m_immutable = !QFileInfo::exists(m_path + QStringLiteral("-wal"));
    if (QFileInfo(m_path).isDir()) {
        m_readProblem = QStringLiteral("it is a folder");
        qCWarning(lcStore).noquote()
            << QStringLiteral("The history store %1 is a folder; the history stays empty").arg(m_path);
        return;
    }
    Connection db = openConnection(readOnlyUri(), kReadOnlyFlags, false);
    if (!db) {
        m_readProblem = QStringLiteral("it cannot be opened");
        return;
    }
    Failure failure = Failure::None;
    const std::optional<Contents> contents = inspect(db.get(), m_path, false, failure, &m_readProblem);
    if (!contents)
        return;
    if (contents->objects == 0) {
        qCDebug(lcStore).noquote()
            << QStringLiteral("The history store %1 is empty: the history is empty").arg(m_path);
        return;
    }
    m_open.store(true);
    if (!t_connectionsGone)
        t_connections.connections[m_serial] = ThreadConnection {m_generation.load(), std::move(db)};
}

QString APSnapshotStore::readOnlyUri() const
{
    QUrl url = QUrl::fromLocalFile(m_path);
    url.setScheme(QStringLiteral("file"));
    url.setQuery(m_immutable ? QStringLiteral("mode=ro&immutable=1") : QStringLiteral("mode=ro"));
    return url.toString(QUrl::FullyEncoded);
}

APSnapshotStore::~APSnapshotStore()
{
    m_writer.reset();
    if (!t_connectionsGone)
        t_connections.connections.erase(m_serial);
}

void APSnapshotStore::save(const APSnapshot &snapshot)
{
    if (!m_writer) {
        if (!m_loggedDroppedSave.exchange(true))
            qCCritical(lcStore).noquote()
                << QStringLiteral("The history store %1 is not open: snapshots are not saved").arg(m_path);
        return;
    }
    m_writer->enqueue(snapshot);
}

void APSnapshotStore::waitForPendingSaves()
{
    if (m_writer)
        m_writer->waitUntilIdle();
}

sqlite3 *APSnapshotStore::threadConnection() const
{
    const bool open = m_open.load();
    const bool readOnly = m_readOnly || (!open && m_readableUntilWritable.load());
    if ((!open && !readOnly) || t_connectionsGone)
        return nullptr;
    const quint64 generation = m_generation.load();
    auto it = t_connections.connections.find(m_serial);
    if (it != t_connections.connections.end()) {
        if (it->second.generation == generation)
            return it->second.db.get();
        t_connections.connections.erase(it);
    }
    Connection db = readOnly ? openConnection(readOnlyUri(), kReadOnlyFlags, false)
                             : openConnection(m_path, kReadWriteFlags, false);
    sqlite3 *raw = db.get();
    if (db)
        t_connections.connections.emplace(m_serial, ThreadConnection {generation, std::move(db)});
    return raw;
}

std::optional<double> APSnapshotStore::firstDate() const
{
    sqlite3 *db = threadConnection();
    if (!db)
        return std::nullopt;
    // The date index answers this without a scan.
    static const char sql[] = "SELECT MIN(date) FROM APSnapshot";
    const Statement statement = prepare(db, sql, int(sizeof sql - 1));
    if (!statement) {
        qCCritical(lcStore).noquote()
            << QStringLiteral("Could not read the history store %1: %2").arg(m_path, errorText(db));
        return std::nullopt;
    }
    if (sqlite3_step(statement.get()) != SQLITE_ROW || sqlite3_column_type(statement.get(), 0) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_double(statement.get(), 0);
}

std::vector<APSnapshot> APSnapshotStore::find(const APSnapshotPredicate &predicate, Columns columns) const
{
    std::vector<APSnapshot> result;
    find(predicate, columns, [&result](const APSnapshot &snapshot) { result.push_back(snapshot); });
    return result;
}

void APSnapshotStore::find(const APSnapshotPredicate &predicate, Columns columns,
    const std::function<void(const APSnapshot &)> &visit) const
{
    sqlite3 *db = threadConnection();
    if (!db)
        return;
    QString select;
    switch (columns) {
    case Columns::All:
        select = QStringLiteral("date, chargeLevel, isCharging, isConnectedToPowerSource, "
                                "isFullyCharged, currentCharge, maxCharge, maxCapacity, cycles, "
                                "osxHealth, powerUsageWatts, temperature, timeRemainingEstimate");
        break;
    case Columns::PowerState:
        select = QStringLiteral("date, chargeLevel, isCharging, isConnectedToPowerSource, "
                                "isFullyCharged");
        break;
    case Columns::Capacity:
        select = QStringLiteral("date, maxCharge, maxCapacity, cycles");
        break;
    }
    const QByteArray sql = (QStringLiteral("SELECT ") + select + QStringLiteral(" FROM APSnapshot WHERE ")
        + predicate.sql() + QStringLiteral(" ORDER BY date"))
                               .toUtf8();
    const Statement owned = prepare(db, sql.constData(), int(sql.size()));
    if (!owned) {
        qCCritical(lcStore).noquote()
            << QStringLiteral("Could not read the history store %1: %2").arg(m_path, errorText(db));
        return;
    }
    sqlite3_stmt *statement = owned.get();
    const QList<double> values = predicate.bindings();
    for (int i = 0; i < values.size(); ++i)
        sqlite3_bind_double(statement, i + 1, values.at(i));

    APSnapshot snapshot;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        snapshot.date = sqlite3_column_double(statement, 0);
        if (columns == Columns::Capacity) {
            snapshot.maxCharge = readUnsigned(statement, 1);
            snapshot.maxCapacity = readUnsigned(statement, 2);
            snapshot.cycles = readUnsigned(statement, 3);
            visit(snapshot);
            continue;
        }
        snapshot.chargeLevel = readDouble(statement, 1);
        snapshot.isCharging = readFlag(statement, 2);
        snapshot.isConnectedToPowerSource = readFlag(statement, 3);
        snapshot.isFullyCharged = readFlag(statement, 4);
        if (columns == Columns::All) {
            snapshot.currentCharge = readUnsigned(statement, 5);
            snapshot.maxCharge = readUnsigned(statement, 6);
            snapshot.maxCapacity = readUnsigned(statement, 7);
            snapshot.cycles = readUnsigned(statement, 8);
            snapshot.osxHealth = readText(statement, 9);
            snapshot.powerUsageWatts = readDouble(statement, 10);
            snapshot.temperature = readDouble(statement, 11);
            snapshot.timeRemainingEstimate = readDouble(statement, 12);
        }
        visit(snapshot);
    }
    if (rc != SQLITE_DONE)
        qCCritical(lcStore).noquote()
            << QStringLiteral("Could not read the history store %1: %2").arg(m_path, errorText(db));
}
