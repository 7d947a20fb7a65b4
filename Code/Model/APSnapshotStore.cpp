#include "APSnapshotStore.h"

#include "PLSystemLog.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <limits>
#include <map>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A reader waits this long for a writer (another process's checkpoint, a
// migration) before a find gives up; the writer the same for readers.
constexpr int kBusyTimeoutMilliseconds = 5000;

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

QString errorText(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

bool exec(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A single-integer query; nullopt when it fails (for instance: not a database).
std::optional<qint64> queryInteger(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return std::nullopt;
    std::optional<qint64> result;
    if (sqlite3_step(statement) == SQLITE_ROW)
        result = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return result;
}

// One step of the schema from `fromVersion` to the next version.
bool updateDB(sqlite3 *db, int fromVersion)
{
    switch (fromVersion) {
    case 0:
        return exec(db, kCreateVersion1);
    }
    return false;
}

// Brings the schema to DB_VERSION in one transaction: a step that fails
// leaves the file as it was.
bool migrate(sqlite3 *db, int fromVersion, const QString &path)
{
    if (!exec(db, "BEGIN IMMEDIATE")) {
        mw_log(QStringLiteral("[DEBUG] Could not update the history store %1: %2; the history stays empty")
                   .arg(path, errorText(db)));
        return false;
    }
    for (int version = fromVersion; version < APSnapshotStore::DB_VERSION; ++version) {
        if (!updateDB(db, version)) {
            mw_log(QStringLiteral("[DEBUG] Could not update the history store %1 from version %2: %3; "
                                  "the file is left as it was and the history stays empty")
                       .arg(path)
                       .arg(version)
                       .arg(errorText(db)));
            exec(db, "ROLLBACK");
            return false;
        }
    }
    const QByteArray setVersion = "PRAGMA user_version = " + QByteArray::number(APSnapshotStore::DB_VERSION);
    if (!exec(db, setVersion.constData()) || !exec(db, "COMMIT")) {
        mw_log(QStringLiteral("[DEBUG] Could not update the history store %1: %2; the history stays empty")
                   .arg(path, errorText(db)));
        exec(db, "ROLLBACK");
        return false;
    }
    return true;
}

// Creates the folder (0700) and an empty file (0600) so that SQLite, and its
// -wal and -shm files after it, never start with wider permissions.
bool createStoreFile(const QString &path)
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
                mw_log(QStringLiteral("[DEBUG] Could not create the history folder %1: %2")
                           .arg(folder, QString::fromLocal8Bit(strerror(errno))));
                return false;
            }
        }
    }
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) {
        mw_log(QStringLiteral("[DEBUG] Could not create the history store %1: %2")
                   .arg(path, QString::fromLocal8Bit(strerror(errno))));
        return false;
    }
    if (fd >= 0)
        ::close(fd);
    return true;
}

sqlite3 *openConnection(const QString &path)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        mw_log(QStringLiteral("[DEBUG] Could not open the history store %1: %2; the history stays empty")
                   .arg(path, errorText(db)));
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
    return db;
}

// Checks what the file holds and brings it to DB_VERSION. Nothing is written
// before the file has shown itself to be one of ours.
bool prepareSchema(sqlite3 *db, const QString &path)
{
    const std::optional<qint64> version = queryInteger(db, "PRAGMA user_version");
    const std::optional<qint64> objects = queryInteger(db, "SELECT count(*) FROM sqlite_master");
    if (!version || !objects) {
        mw_log(QStringLiteral("[DEBUG] The history store %1 cannot be read (%2); it is left untouched and "
                              "the history stays empty")
                   .arg(path, errorText(db)));
        return false;
    }
    if (*version > APSnapshotStore::DB_VERSION) {
        mw_log(QStringLiteral("[DEBUG] The history store %1 has schema version %2, newer than this Ampora "
                              "reads (%3); it is left untouched and the history stays empty")
                   .arg(path)
                   .arg(*version)
                   .arg(APSnapshotStore::DB_VERSION));
        return false;
    }
    if (*version == 0 && *objects > 0) {
        mw_log(QStringLiteral("[DEBUG] The history store %1 holds tables Ampora did not write; it is left "
                              "untouched and the history stays empty")
                   .arg(path));
        return false;
    }
    if (*version < APSnapshotStore::DB_VERSION && !migrate(db, int(*version), path))
        return false;

    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW) {
        const QByteArray mode(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        if (mode != "wal")
            mw_log(QStringLiteral("[DEBUG] The history store %1 runs in journal mode %2 instead of WAL")
                       .arg(path, QString::fromLatin1(mode)));
    }
    sqlite3_finalize(statement);
    exec(db, "PRAGMA synchronous=NORMAL");
    return true;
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

std::mutex g_defaultMutex;
std::unique_ptr<APSnapshotStore> &defaultStoreStorage()
{
    static std::unique_ptr<APSnapshotStore> store;
    return store;
}

// Each thread's own read connections, one per store, closed when the thread
// ends. The main thread's go before static objects (the store set up at
// launch) are destroyed, hence the flag.
thread_local bool t_connectionsGone = false;
struct ThreadConnections
{
    std::map<quint64, sqlite3 *> connections;
    ~ThreadConnections()
    {
        for (auto &entry : connections)
            sqlite3_close_v2(entry.second);
        connections.clear();
        t_connectionsGone = true;
    }
};
thread_local ThreadConnections t_connections;

} // namespace

// The one writing connection and its thread. Saves queue up here; each batch
// goes to disk in one transaction.
class APSnapshotStore::Writer
{
public:
    Writer(sqlite3 *db, QString path)
        : m_db(db)
        , m_path(std::move(path))
    {
        m_thread = std::thread([this] { run(); });
    }

    ~Writer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
        sqlite3_finalize(m_insert);
        sqlite3_close_v2(m_db);
    }

    void enqueue(const APSnapshot &snapshot)
    {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(snapshot);
        }
        m_wake.notify_all();
    }

    void waitUntilIdle()
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_queue.empty() && !m_writing; });
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty() && m_stopping)
                return;
            std::deque<APSnapshot> batch;
            batch.swap(m_queue);
            m_writing = true;
            lock.unlock();
            write(batch);
            lock.lock();
            m_writing = false;
            m_idle.notify_all();
        }
    }

    void write(const std::deque<APSnapshot> &batch)
    {
        if (!m_insert
            && sqlite3_prepare_v2(m_db,
                   "INSERT INTO APSnapshot (date, chargeLevel, currentCharge, maxCharge, "
                   "maxCapacity, cycles, isCharging, isConnectedToPowerSource, isFullyCharged, "
                   "osxHealth, powerUsageWatts, temperature, timeRemainingEstimate) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   -1, &m_insert, nullptr)
                != SQLITE_OK) {
            reportFailure(batch.size());
            return;
        }
        if (!exec(m_db, "BEGIN IMMEDIATE")) {
            reportFailure(batch.size());
            return;
        }
        for (const APSnapshot &s : batch) {
            sqlite3_reset(m_insert);
            sqlite3_clear_bindings(m_insert);
            sqlite3_bind_double(m_insert, 1, s.date);
            bindOptional(m_insert, 2, s.chargeLevel);
            bindOptional(m_insert, 3, s.currentCharge);
            bindOptional(m_insert, 4, s.maxCharge);
            bindOptional(m_insert, 5, s.maxCapacity);
            bindOptional(m_insert, 6, s.cycles);
            bindOptional(m_insert, 7, s.isCharging);
            bindOptional(m_insert, 8, s.isConnectedToPowerSource);
            bindOptional(m_insert, 9, s.isFullyCharged);
            if (s.osxHealth.isNull()) {
                sqlite3_bind_null(m_insert, 10);
            } else {
                const QByteArray health = s.osxHealth.toUtf8();
                sqlite3_bind_text(m_insert, 10, health.constData(), int(health.size()), SQLITE_TRANSIENT);
            }
            bindOptional(m_insert, 11, s.powerUsageWatts);
            bindOptional(m_insert, 12, s.temperature);
            bindOptional(m_insert, 13, s.timeRemainingEstimate);
            if (sqlite3_step(m_insert) != SQLITE_DONE) {
                exec(m_db, "ROLLBACK");
                reportFailure(batch.size());
                return;
            }
        }
        sqlite3_reset(m_insert);
        if (!exec(m_db, "COMMIT")) {
            exec(m_db, "ROLLBACK");
            reportFailure(batch.size());
            return;
        }
        if (m_failing) {
            mw_log(QStringLiteral("[DEBUG] The history store %1 saves again").arg(m_path));
            m_failing = false;
        }
    }

    // One line when saving starts to fail, not one a minute while the disk stays full.
    void reportFailure(size_t lost)
    {
        if (m_failing)
            return;
        m_failing = true;
        mw_log(QStringLiteral("[DEBUG] Could not save %1 snapshot(s) to the history store %2: %3")
                   .arg(lost)
                   .arg(m_path, errorText(m_db)));
    }

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_insert = nullptr;
    QString m_path;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<APSnapshot> m_queue;
    bool m_writing = false;
    bool m_stopping = false;
    bool m_failing = false;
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

APSnapshotStore *APSnapshotStore::setupStore(OpenMode mode)
{
    std::lock_guard lock(g_defaultMutex);
    if (!defaultStoreStorage())
        defaultStoreStorage() = std::make_unique<APSnapshotStore>(defaultStorePath(), mode);
    return defaultStoreStorage().get();
}

APSnapshotStore *APSnapshotStore::defaultStore()
{
    std::lock_guard lock(g_defaultMutex);
    return defaultStoreStorage().get();
}

APSnapshotStore::APSnapshotStore(const QString &path, OpenMode mode)
    : m_path(path)
    , m_serial(g_nextSerial++)
{
    if (!QFileInfo::exists(path)) {
        if (mode == OpenMode::ExistingOnly) {
            mw_log(QStringLiteral("[DEBUG] No history store at %1: the history is empty").arg(path));
            return;
        }
        if (!createStoreFile(path))
            return;
    }
    const bool hadWal = QFileInfo::exists(path + QStringLiteral("-wal"));
    sqlite3 *db = openConnection(path);
    if (!db)
        return;
    if (!prepareSchema(db, path)) {
        // Not ours to change: closing the last connection would otherwise
        // fold another program's -wal into the file and delete the -wal.
        // (A -wal that only our reading made is empty and goes again.)
        if (hadWal)
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close_v2(db);
        return;
    }
    m_open = true;
    m_writer = std::make_unique<Writer>(db, path);
}

APSnapshotStore::~APSnapshotStore()
{
    m_writer.reset();
    if (t_connectionsGone)
        return;
    auto it = t_connections.connections.find(m_serial);
    if (it != t_connections.connections.end()) {
        sqlite3_close_v2(it->second);
        t_connections.connections.erase(it);
    }
}

void APSnapshotStore::save(const APSnapshot &snapshot)
{
    if (!m_writer) {
        if (!m_loggedDroppedSave.exchange(true))
            mw_log(QStringLiteral("[DEBUG] The history store %1 is not open: snapshots are not saved")
                       .arg(m_path));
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
    if (!m_open || t_connectionsGone)
        return nullptr;
    auto it = t_connections.connections.find(m_serial);
    if (it != t_connections.connections.end())
        return it->second;
    sqlite3 *db = openConnection(m_path);
    if (db)
        t_connections.connections.emplace(m_serial, db);
    return db;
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
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK) {
        mw_log(QStringLiteral("[DEBUG] Could not read the history store %1: %2").arg(m_path, errorText(db)));
        return;
    }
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
        mw_log(QStringLiteral("[DEBUG] Could not read the history store %1: %2").arg(m_path, errorText(db)));
    sqlite3_finalize(statement);
}
