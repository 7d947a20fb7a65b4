#pragma once

#include "APSnapshot.h"
#include "APSnapshotPredicate.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

// The snapshot store: one SQLite file "Ampora.sqlite" of APSnapshot records.
// The rest of the program sees four operations: set up, create, save and
// find (by condition, sorted by date).
//
// Saves go to a serial queue with the store's one writing connection, so
// the main thread never waits for the disk or for another process holding
// the file. Finds run on the calling thread's own connection. A file that
// is not ours to change (not a database, someone else's tables, a newer
// schema) is left exactly as it is: the store then drops saves and finds
// nothing. A store that could not be opened for a passing reason (a full
// disk, a folder that is not writable yet, a lock) is tried again on a
// later save, at most once a minute.
//
// An older file is brought to the current schema on the writer's thread,
// so that a store of years never holds up the app: until that is done
// (isUpdating()) the store finds nothing and saves wait in the queue.
class APSnapshotStore
{
public:
    // The schema version kept in PRAGMA user_version; a later version adds
    // its step to updateDB() and migrates older files in place. Version 2
    // adds the covering index of the history pages; version 3 drops the
    // date index that it made redundant.
    static constexpr int DB_VERSION = 3;
    // Commits between two checkpoints of the WAL into the file: the most
    // snapshots a power loss can take (a crash or a kill takes none).
    static constexpr int kCommitsPerCheckpoint = 30;
    // A store that could not be opened is tried again this often, on a save.
    static constexpr double kReopenSeconds = 60.0;

    enum class OpenMode {
        CreateIfMissing, // the app: a first launch creates the file
        // Print-and-exit commands: reads an existing file and nothing more.
        // No file is created, no schema written or migrated, nothing
        // repaired, no writer thread; saves are dropped.
        ReadOnly,
        ExistingOnly = ReadOnly,
    };
    // Which fields a find fills; the others stay missing.
    enum class Columns {
        All,
        PowerState, // date, chargeLevel and the three flags
        Capacity, // date, maxCharge, maxCapacity and cycles
    };

    static QString storeFileName() { return QStringLiteral("Ampora.sqlite"); }
    // Documents/Ampora.sqlite when that file exists, else
    // $XDG_DATA_HOME/Ampora/Ampora.sqlite.
    static QString defaultStorePath();

    // The app's store is made at launch, at defaultStorePath(), by the app
    // delegate that owns it.
    APSnapshotStore(const QString &path, OpenMode mode);
    // Writes what is still queued, then closes.
    ~APSnapshotStore();
    APSnapshotStore(const APSnapshotStore &) = delete;
    APSnapshotStore &operator=(const APSnapshotStore &) = delete;

    QString path() const { return m_path; }
    // False when the file is missing (ReadOnly), is empty (ReadOnly), or
    // could not be opened or migrated (yet).
    bool isOpen() const { return m_open.load(); }
    bool isReadOnly() const { return m_readOnly; }
    // ReadOnly: why an existing file could not be read (not a database, a
    // newer schema, a folder, …), in a few words; null when the file was
    // read or does not exist (an empty history, not an error).
    QString readProblem() const { return m_readProblem; }

    // Create: a new, empty record.
    APSnapshot create() const { return APSnapshot(); }
    // Save: queues the record for the writer and returns at once; the
    // outcome is logged, never reported.
    void save(const APSnapshot &snapshot);
    // Blocks until an update of an older file and every queued save have
    // been written (or have failed).
    void waitForPendingSaves();

    // True while an older file is being brought to the current schema.
    bool isUpdating() const { return m_updating.load(); }
    // Calls `handler` on the thread that made the store once no update
    // runs (at once, through the event loop, when none does), unless
    // `context` is gone by then. That thread only.
    void whenUpdated(QObject *context, std::function<void()> handler) const;

    // Find: every record that satisfies the condition, oldest first, read
    // through the calling thread's own connection.
    std::vector<APSnapshot> find(const APSnapshotPredicate &predicate, Columns columns = Columns::All) const;
    // The date of the oldest record (seconds since 1970), none in an empty
    // or unreadable store; read through the calling thread's connection.
    std::optional<double> firstDate() const;
    // The same find, handing each record to `visit` without keeping them.
    void find(const APSnapshotPredicate &predicate, Columns columns,
        const std::function<void(const APSnapshot &)> &visit) const;

private:
    class Writer;
    void openReadOnly();
    void openReadOnlyUntilWritable();
    QString readOnlyUri() const;
    sqlite3 *threadConnection() const;
    void runUpdatedHandlers() const;

    QString m_path;
    bool m_readOnly = false;
    // Set from the writer thread when a later attempt opens the store.
    std::atomic<bool> m_open {false};
    // Counts the writer's reopenings; read connections opened before one
    // are opened again.
    std::atomic<quint64> m_generation {0};
    // The app's store that cannot be written yet, read as it is meanwhile.
    std::atomic<bool> m_readableUntilWritable {false};
    // Read-only over a file no Ampora has open: read as it is, without the
    // -wal and -shm files SQLite would otherwise leave beside it.
    bool m_immutable = false;
    QString m_readProblem;
    quint64 m_serial = 0;
    std::atomic<bool> m_updating {false};
    // Lives on the thread that made the store: the writer reports the end of
    // an update through it, and nothing arrives once the store is gone.
    std::unique_ptr<QObject> m_owner = std::make_unique<QObject>();
    mutable std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_updatedHandlers;
    std::unique_ptr<Writer> m_writer;
    mutable std::atomic<bool> m_loggedDroppedSave {false};
};
